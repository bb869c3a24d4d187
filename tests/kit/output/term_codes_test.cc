/*
 * Pins the exact bytes AppendAttr and AppendMove write for a colour change or a cursor move, and
 * checks that AttrCost and MoveCost give the length of those same bytes. Tables of literal cases
 * fix which form is chosen when several would do, ties included. A sweep over attribute pairs then
 * compares cost with output only, without saying what the bytes should be. Each case starts from
 * an empty string and passes its whole starting state as arguments, so the order of cases doesn't
 * matter.
 */
#include "kit/output/term_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/kit/output/named_sequences.h"

namespace kit {
namespace {

using namespace test_support;

// With no known starting colour there is nothing to take a difference from, so the ANSI rows using
// this expect a leading 0, even for 0x07.
constexpr int kUnknown = kUnknownAttr;

// ANSI sends the shorter of a difference and a reset plus rebuild. From 0x12 to 0x3F, "0;1;46"
// beats "1;37;46" because the reset already gives foreground 7; from 0x12 to 0x1F, "1;37" beats
// "0;1;44". Turning bright or blink off needs the reset. In AVATAR the colour code drops blink, so
// blink follows it as a separate code.
TEST(TermCodesTest, ColourChanges) {
  struct {
    TermKind kind;
    // An int rather than a byte, since it must hold kUnknown besides the attribute values.
    int from;
    std::uint8_t to;
    std::string bytes;
  } kCases[] = {
      {TermKind::kAnsi, kUnknown, 0x07, Sgr("0")},
      {TermKind::kAnsi, kUnknown, 0x1E, Sgr("0;1;33;44")},
      {TermKind::kAnsi, 0x07, 0x07, ""},
      {TermKind::kAnsi, 0x07, 0x04, Sgr("31")},
      {TermKind::kAnsi, 0x35, 0x3F, Sgr("1;37")},
      {TermKind::kAnsi, 0x0E, 0x06, Sgr("0;33")},    // bright must go off
      {TermKind::kAnsi, 0x8E, 0x0E, Sgr("0;1;33")},  // blink must go off
      {TermKind::kAnsi, 0x17, 0x07, Sgr("0")},       // the reset is shorter
      {TermKind::kAnsi, 0x12, 0x3F, Sgr("0;1;46")},  // not 1;37;46
      {TermKind::kAnsi, 0x12, 0x1F, Sgr("1;37")},    // the changes are
      {TermKind::kAvatar, kUnknown, 0x00, AvtAttr(0x00)},  // a NUL on the wire
      {TermKind::kAvatar, kUnknown, 0x1E, AvtAttr(0x1E)},
      {TermKind::kAvatar, 0x1E, 0x1E, ""},
      {TermKind::kAvatar, 0x07, 0x8F, AvtAttr(0x0F) + kAvtBlink},
      {TermKind::kAvatar, 0x0F, 0x8F, kAvtBlink},
      {TermKind::kAvatar, 0x8F, 0x0F, AvtAttr(0x0F)},
      {TermKind::kPlain, 0x07, 0x1E, ""},
  };
  for (const auto& c : kCases) {
    std::string out;
    AppendAttr(c.kind, c.from, c.to, &out);
    // The braces widen the byte to int; streamed as it is, it would print as a character.
    EXPECT_EQ(out, c.bytes) << c.from << " -> " << int{c.to};
    // Covers kPlain too, where nothing is written and the cost must be 0.
    EXPECT_EQ(AttrCost(c.kind, c.from, c.to), static_cast<int>(out.size()));
  }
}

// The encoder plans with the costs and sends with AppendAttr: every pair,
// the unknown colour included, must agree.
TEST(TermCodesTest, AttrCostIsWhatAppendAttrWrites) {
  for (const TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    // Int counters, because a byte could never reach 256 and the loop would not end.
    for (int from = kUnknownAttr; from < 256; ++from) {
      for (int to = 0; to < 256; ++to) {
        std::string out;
        AppendAttr(kind, from, static_cast<std::uint8_t>(to), &out);
        // Stops at the first mismatch, as one wrong rule could otherwise print thousands of
        // failures.
        ASSERT_EQ(AttrCost(kind, from, static_cast<std::uint8_t>(to)),
                  static_cast<int>(out.size()))
            << static_cast<int>(kind) << ": " << from << " -> " << to;
      }
    }
  }
}

// Positions 0-based here; the bytes carry them 1-based.
TEST(TermCodesTest, AnsiMoveTakesTheShortestForm) {
  struct {
    int fr, fc;
    // Only kYes allows relative forms. Under kNo or kPendingWrap the position is sent in absolute
    // form, even when the target equals the start.
    CursorKnown known;
    int tr, tc;
    // Ties go to the CSI form: three backspaces beat the four bytes of "\x1b[3D", but four
    // backspaces only equal "\x1b[4D", which is then expected.
    std::string bytes;
  } kCases[] = {
      {0, 0, CursorKnown::kNo, 0, 26, Cup(1, 27)},
      {9, 9, CursorKnown::kNo, 0, 0, kHome},
      {9, 9, CursorKnown::kNo, 4, 0, Csi("5H")},
      {0, 26, CursorKnown::kYes, 0, 26, ""},
      {0, 26, CursorKnown::kNo, 0, 26, Cup(1, 27)},  // not known: absolute
      {1, 0, CursorKnown::kPendingWrap, 1, 1, Csi("2;2H")},
      {1, 9, CursorKnown::kYes, 1, 10, Csi("C")},
      {1, 9, CursorKnown::kYes, 1, 14, Csi("5C")},
      {1, 9, CursorKnown::kYes, 1, 8, "\b"},
      {1, 9, CursorKnown::kYes, 1, 6, "\b\b\b"},
      {1, 9, CursorKnown::kYes, 1, 5, Csi("4D")},
      {1, 9, CursorKnown::kYes, 1, 0, kCr},
      {9, 39, CursorKnown::kYes, 9, 1, kCr + Csi("C")},
      // An LF may arrive as CR LF: it never keeps a column but the first.
      {1, 9, CursorKnown::kYes, 2, 9, Csi("B")},
      {1, 9, CursorKnown::kYes, 4, 9, Csi("3B")},
      {1, 0, CursorKnown::kYes, 4, 0, "\n\n\n"},
      {1, 0, CursorKnown::kYes, 5, 0, Csi("6H")},  // a tie with LF x4
      {1, 0, CursorKnown::kYes, 2, 3, "\n" + Csi("3C")},
      {1, 9, CursorKnown::kYes, 6, 9, Csi("5B")},
      {8, 9, CursorKnown::kYes, 1, 9, Csi("7A")},
      {9, 39, CursorKnown::kYes, 10, 0, "\n\r"},
      {19, 39, CursorKnown::kYes, 20, 40, Csi("B") + Csi("C")},
      {19, 39, CursorKnown::kYes, 20, 1, "\n" + kCr + Csi("C")},
      {17, 22, CursorKnown::kYes, 0, 26, Cup(1, 27)},
      {1, 70, CursorKnown::kYes, 2, 22, Cup(3, 23)},  // a tie with LF CR CUF
      {1, 70, CursorKnown::kYes, 12, 22, Cup(13, 23)},
  };
  for (const auto& c : kCases) {
    std::string out;
    AppendMove(TermKind::kAnsi, c.fr, c.fc, c.known, c.tr, c.tc, &out);
    EXPECT_EQ(out, c.bytes)
        << c.fr << "," << c.fc << " -> " << c.tr << "," << c.tc;
    EXPECT_EQ(MoveCost(TermKind::kAnsi, c.fr, c.fc, c.known, c.tr, c.tc),
              static_cast<int>(out.size()));
  }
}

// The goto is four bytes whatever the position, so relative codes must total three or fewer to be
// chosen. LF plus one right is three and wins; down plus right is four and loses the tie.
TEST(TermCodesTest, AvatarMove) {
  struct {
    int fr, fc;
    CursorKnown known;
    int tr, tc;
    std::string bytes;
  } kCases[] = {
      {0, 0, CursorKnown::kNo, 0, 26, AvtGoto(1, 27)},  // 27 is ESC, sent raw
      {1, 9, CursorKnown::kYes, 1, 10, kAvtRight},
      {1, 9, CursorKnown::kYes, 1, 8, "\b"},
      {1, 9, CursorKnown::kYes, 1, 6, "\b\b\b"},
      {1, 9, CursorKnown::kYes, 2, 9, kAvtDown},  // not LF: it may be CR LF
      {1, 0, CursorKnown::kYes, 2, 0, "\n"},
      {1, 0, CursorKnown::kYes, 2, 1, "\n" + kAvtRight},
      {2, 9, CursorKnown::kYes, 1, 9, kAvtUp},
      {1, 9, CursorKnown::kYes, 2, 0, "\n\r"},
      {1, 9, CursorKnown::kYes, 1, 0, kCr},
      {1, 9, CursorKnown::kYes, 2, 10, AvtGoto(3, 11)},
      {1, 9, CursorKnown::kYes, 1, 11, AvtGoto(2, 12)},  // a tie: the goto
      {1, 9, CursorKnown::kYes, 3, 10, AvtGoto(4, 11)},
      {1, 9, CursorKnown::kPendingWrap, 1, 9, AvtGoto(2, 10)},
  };
  for (const auto& c : kCases) {
    std::string out;
    AppendMove(TermKind::kAvatar, c.fr, c.fc, c.known, c.tr, c.tc, &out);
    EXPECT_EQ(out, c.bytes)
        << c.fr << "," << c.fc << " -> " << c.tr << "," << c.tc;
    // Takes the same arguments as AppendMove, since the cost depends on the start and on how well
    // it is known, not just on the target.
    EXPECT_EQ(MoveCost(TermKind::kAvatar, c.fr, c.fc, c.known, c.tr, c.tc),
              static_cast<int>(out.size()));
  }
}

}  // namespace
}  // namespace kit
