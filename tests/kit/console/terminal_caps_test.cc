/*
 * Pins the pure decisions behind a local console: whether the terminal type and size will do,
 * which colour mode its colours and pairs allow, and which sysop action an Alt key triggers. The
 * colour tests follow one path, in which a PC attribute byte becomes a cell style for the chosen
 * mode, and the style's foreground and background then select a curses pair. The key tests check
 * the binding table itself first, then lookups by character and by scan code.
 */
#include "kit/console/terminal_caps.h"

#include <gtest/gtest.h>

#include <set>

#include "kit/console/sysop_keys.h"
#include "od_kit.h"

namespace kit {
namespace {

// An empty string means no problem, and other results are the message itself. Null stands for an
// unset variable, as getenv reports it, and is treated like an empty one.
TEST(TerminalCapsTest, TypeAndSizeChecks) {
  EXPECT_EQ(TerminalTypeProblem(nullptr), "No local console: TERM is not set.");
  EXPECT_EQ(TerminalTypeProblem(""), "No local console: TERM is not set.");
  EXPECT_NE(TerminalTypeProblem("dumb"), "");
  EXPECT_EQ(TerminalTypeProblem("xterm-256color"), "");
  // The type must match as a whole name, so a name that merely starts with "dumb" passes.
  EXPECT_EQ(TerminalTypeProblem("dumb-ish"), "");

  EXPECT_EQ(TerminalSizeProblem(80, 25), "");
  EXPECT_EQ(TerminalSizeProblem(200, 60), "");
  EXPECT_EQ(TerminalSizeProblem(60, 20),
            "The local console needs a terminal of at least 80x25; this one "
            "is 60x20.");
  // One short in a single dimension is enough to fail, so 80x25 is an inclusive minimum on each
  // side.
  EXPECT_NE(TerminalSizeProblem(79, 25), "");
  EXPECT_NE(TerminalSizeProblem(80, 24), "");

  // The notice while too small fits on the terminal's one row.
  EXPECT_EQ(TerminalSizeNotice(80, 25), "");
  // The full sentence is 72 characters and fits in 79 columns. At 60 the 35-character form
  // replaces it, and at 10 that form is cut to the width.
  EXPECT_EQ(TerminalSizeNotice(79, 24), TerminalSizeProblem(79, 24));
  EXPECT_EQ(TerminalSizeNotice(60, 20), "Console needs 80x25; this is 60x20.");
  EXPECT_EQ(TerminalSizeNotice(10, 5), "Console ne");

  EXPECT_FALSE(NoColorRequested(nullptr));
  EXPECT_FALSE(NoColorRequested(""));
  EXPECT_TRUE(NoColorRequested("1"));
}

// Eight colours on eight backgrounds take 64 pairs, so 63 pairs means no colour at all, not a
// reduced set.
TEST(TerminalCapsTest, ColorModeFollowsColoursPairsAndNoColor) {
  const struct {
    bool has;
    int colors, pairs;
    bool no_color;
    ColorMode want;
  } cases[] = {
      {true, 256, 65536, false, ColorMode::kSixteen},
      {true, 16, 256, false, ColorMode::kSixteen},
      {true, 16, 64, false, ColorMode::kEight},  // too few pairs for 16
      {true, 8, 64, false, ColorMode::kEight},
      {true, 8, 63, false, ColorMode::kNone},
      {false, 0, 0, false, ColorMode::kNone},
      {true, 256, 65536, true, ColorMode::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseColorMode(c.has, c.colors, c.pairs, c.no_color), c.want)
        << c.colors << " colours, " << c.pairs << " pairs";
  }
}

// The low four bits are the foreground, bits 4-6 the background and bit 7 blink. PC order swaps
// red and blue relative to ANSI: 0x1E has foreground 14, which is 8 + 6 and becomes 8 + 3 = 11,
// and background 1 becomes 4. With eight colours the 8 turns into bold instead.
TEST(TerminalCapsTest, PcAttributesToCursesStyles) {
  // Curses colours are in ANSI order: 1 red, 3 yellow/brown, 4 blue, 6 cyan.
  const struct {
    std::uint8_t attr;
    ColorMode mode;
    CellStyle want;
  } cases[] = {
      {0x07, ColorMode::kSixteen, {7, 0}},
      {0x1E, ColorMode::kSixteen, {11, 4}},  // yellow on blue
      {0x1E, ColorMode::kEight, {3, 4, /*bold=*/true}},
      {0x43, ColorMode::kSixteen, {6, 1}},   // cyan on red
      {0x19, ColorMode::kSixteen, {12, 4}},  // bright blue on blue
      {0x19, ColorMode::kEight, {4, 4, true}},
      {0x8C, ColorMode::kSixteen, {9, 0, false, /*blink=*/true}},
      {0xF0, ColorMode::kSixteen, {0, 7, false, true}},  // bit 7 is not bg
      {0x70, ColorMode::kNone, {-1, -1, false, false, /*reverse=*/true}},
      {0x0F, ColorMode::kNone, {-1, -1, true}},
      {0x07, ColorMode::kNone, {-1, -1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleForAttr(c.attr, c.mode), c.want)
        << "attr " << int{c.attr} << " mode " << static_cast<int>(c.mode);
  }
}

// Each combination needs a pair of its own, within what the terminal has;
// pair 0 holds grey on black only when the terminal has no pair to spare.
TEST(TerminalCapsTest, EveryColourCombinationHasItsOwnPair) {
  const struct {
    ColorMode mode;
    int available;
    bool zero_used;
  } cases[] = {
      {ColorMode::kEight, 64, true},  // xterm: pairs 0-63
      {ColorMode::kEight, 256, false},
      {ColorMode::kSixteen, 128, true},
      {ColorMode::kSixteen, 65536, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.available);
    EXPECT_EQ(GreyOnBlackIsPairZero(c.mode, c.available), c.zero_used);
    std::set<short> pairs;
    // Stopping at 128 leaves out only the blink bit, which does not affect the pair, so all 16 x 8
    // colour combinations are covered.
    for (int attr = 0; attr < 128; ++attr) {
      const CellStyle s = StyleForAttr(static_cast<std::uint8_t>(attr), c.mode);
      const short pair = PairFor(s.fg, s.bg, c.mode, c.available);
      EXPECT_GE(pair, c.zero_used ? 0 : 1);
      EXPECT_LT(pair, c.available);
      pairs.insert(pair);
    }
    // Two combinations sharing a pair would make the set smaller than the count. In eight-colour
    // mode, bright and normal foregrounds share a pair because bold tells them apart.
    EXPECT_EQ(static_cast<int>(pairs.size()), PairsUsed(c.mode));
    EXPECT_EQ(PairFor(7, 0, c.mode, c.available) == 0, c.zero_used);
  }
}

TEST(SysopKeysTest, TableIsConsistent) {
  std::set<char32_t> chars;
  std::set<std::uint8_t> scans;
  std::set<SysopAction> actions;
  for (const KeyBinding& b : SysopKeyBindings()) {
    // Zero marks the unused field, and exactly one of the two must be set.
    EXPECT_TRUE((b.alt_char != 0) != (b.alt_scan != 0)) << b.label;
    if (b.alt_char) {
      EXPECT_TRUE(chars.insert(b.alt_char).second) << "twice: " << b.label;
      // Letters are bound in lower case only; the lookup accepts either case.
      EXPECT_FALSE(b.alt_char >= U'A' && b.alt_char <= U'Z') << b.label;
    }
    if (b.alt_scan) {
      EXPECT_TRUE(scans.insert(b.alt_scan).second) << b.label;
    }
    // Repeats are fine here, since several keys may share an action, as '+', '=' and the up arrow
    // do.
    actions.insert(b.action);
  }
  // This list is kept by hand, so a new action is checked for a key only once it is added here.
  for (SysopAction a :
       {SysopAction::kHangUp, SysopAction::kLockOut, SysopAction::kDropToBbs,
        SysopAction::kMoreTime, SysopAction::kLessTime, SysopAction::kChat,
        SysopAction::kShell, SysopAction::kKeyHelp,
        SysopAction::kToggleStatus}) {
    EXPECT_TRUE(actions.count(a)) << static_cast<int>(a);
  }
  EXPECT_FALSE(actions.count(SysopAction::kNone));
}

TEST(SysopKeysTest, Lookups) {
  EXPECT_EQ(SysopActionForAltChar(U'h'), SysopAction::kHangUp);
  EXPECT_EQ(SysopActionForAltChar(U'H'), SysopAction::kHangUp);
  EXPECT_EQ(SysopActionForAltChar(U'+'), SysopAction::kMoreTime);
  EXPECT_EQ(SysopActionForAltChar(U'='), SysopAction::kMoreTime);
  EXPECT_EQ(SysopActionForAltChar(U'-'), SysopAction::kLessTime);
  EXPECT_EQ(SysopActionForAltChar(U'x'), std::nullopt);
  // Zero must find nothing, although bindings made by scan code hold zero as their character.
  EXPECT_EQ(SysopActionForAltChar(0), std::nullopt);
  EXPECT_EQ(SysopActionForAltScan(OD_KEY_UP), SysopAction::kMoreTime);
  EXPECT_EQ(SysopActionForAltScan(OD_KEY_DOWN), SysopAction::kLessTime);
  EXPECT_EQ(SysopActionForAltScan(OD_KEY_LEFT), std::nullopt);
  EXPECT_EQ(SysopActionForAltScan(0), std::nullopt);
}

}  // namespace
}  // namespace kit
