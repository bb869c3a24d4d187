// What the encoder holds back and when it lets go: colours sent only with a
// character, and runs of spaces that text written over them shortens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/output/encoder.h"
#include "kit/screen/screen_model.h"
#include "tests/kit/output/screen_ops.h"
#include "tests/support/screen_asserts.h"

namespace kit {
namespace {

using namespace std::string_literals;
using zbx_test::Attr;
using zbx_test::Clear;
using zbx_test::Encode;
using zbx_test::Flush;
using zbx_test::Move;
using zbx_test::Raw;
using zbx_test::ScreenOp;
using zbx_test::Spaces;
using zbx_test::Text;
using Ops = std::vector<ScreenOp>;

std::string Csi(const std::string& body) { return "\x1b[" + body; }
std::string Sgr(const std::string& params) { return Csi(params + "m"); }
std::string Cup(int row, int col) {
  return Csi(std::to_string(row) + ";" + std::to_string(col) + "H");
}
std::string Blanks(int n) { return std::string(n, ' '); }
std::string AvtAttr(std::uint8_t a) { return "\x16\x01"s + static_cast<char>(a); }
std::string AvtGoto(int row, int col) {
  return "\x16\x08"s + static_cast<char>(row) + static_cast<char>(col);
}
std::string AvtRepeat(char ch, int n) {
  return "\x19"s + ch + static_cast<char>(n);
}

constexpr std::uint8_t kCyanBar = 0x3F;  // bright white on cyan
constexpr std::uint8_t kBrightRed = 0x0C;
const TermState kBarStart{0x07, 2, 23};  // grey, at the first line bar

// One line bar as the profile screen paints it: colour, 48 spaces, back to
// the bar's start (or `back_to`), the text pieces, on to the next row.
Ops Bar(const Ops& pieces, int back_to = 23) {
  Ops ops = {Attr(kCyanBar), Spaces(48), Move(2, back_to)};
  ops.insert(ops.end(), pieces.begin(), pieces.end());
  ops.push_back(Move(3, 23));
  return ops;
}

std::string EncodeFrom(TermKind kind, Deferral deferral, const TermState& from,
                       const Ops& ops) {
  Encoder e(kind, deferral);
  e.Sync(from);
  return Encode(&e, ops);
}

// The screen the model shows after `bytes`, over a screen of dots so that
// a cell the bytes skip is told from one they blank. Every case starts in
// the model's own grey.
void ShowOn(ScreenModel* model, TermKind kind, const TermState& from,
            const std::string& bytes) {
  for (int r = 1; r <= kScreenRows; ++r) {
    model->Feed(Cup(r, 1) + std::string(r == kScreenRows ? 79 : 80, '.'));
  }
  model->Feed(Cup(from.row, from.col));
  model->SetAvatar(kind == TermKind::kAvatar);
  model->Feed(bytes);
}

// Held back or not, the caller must end up with the screen that sending
// everything at once gives, and never pay more for it.
void ExpectSameScreenAsAtOnce(const std::string& name, TermKind kind,
                              const TermState& from, const Ops& ops) {
  const std::string deferred =
      EncodeFrom(kind, Deferral::kDeferred, from, ops);
  const std::string at_once = EncodeFrom(kind, Deferral::kAtOnce, from, ops);
  ScreenModel got;
  ShowOn(&got, kind, from, deferred);
  ScreenModel want;
  ShowOn(&want, kind, from, at_once);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_EQ(got.At(r, c), want.At(r, c))
          << name << " row " << r << " col " << c << "\n"
          << zbx_test::DumpScreen(got) << "at once:\n"
          << zbx_test::DumpScreen(want);
    }
  }
  EXPECT_EQ(got.cursor_row(), want.cursor_row()) << name;
  EXPECT_EQ(got.cursor_col(), want.cursor_col()) << name;
  EXPECT_EQ(got.attr(), want.attr()) << name;
  EXPECT_LE(deferred.size(), at_once.size()) << name;
}

TEST(EncoderDeferralTest, ColourGoesOutOnlyWithACharacter) {
  const TermState grey{0x07, 5, 5};
  struct {
    const char* name;
    TermKind kind;
    Ops ops;
    std::string bytes;
  } kCases[] = {
      {"second colour wins", TermKind::kAnsi,
       {Attr(0x1E), Attr(0x4F), Text("x")}, Sgr("1;41") + "x"},
      {"back to the terminal's own", TermKind::kAnsi,
       {Attr(0x1E), Attr(0x07), Text("x")}, "x"},
      {"a move carries no colour", TermKind::kAnsi,
       {Attr(0x1E), Move(9, 1), Text("x")}, Csi("9H") + Sgr("1;33;44") + "x"},
      {"flush sends the colour last asked for", TermKind::kAnsi,
       {Attr(0x1E), Move(9, 1)}, Csi("9H") + Sgr("1;33;44")},
      {"clear in the colour asked for", TermKind::kAnsi,
       {Attr(0x4E), Clear()}, Sgr("1;33;41") + "\f"},
      {"AVT/0 clear sets its own colour", TermKind::kAvatar,
       {Attr(0x4E), Clear()}, "\f"},
      {"a screen file starts in the colour asked for", TermKind::kAnsi,
       {Attr(0x1E), Attr(0x1F), Raw("art")}, Sgr("1;44") + "art"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EncodeFrom(c.kind, Deferral::kDeferred, grey, c.ops), c.bytes)
        << c.name;
    ExpectSameScreenAsAtOnce(c.name, c.kind, grey, c.ops);
  }
}

// The bar's text and only the spaces it leaves uncovered, instead of 48
// spaces, a move back and the text over them.
TEST(EncoderDeferralTest, BarSendsOnlyTheUncoveredSpaces) {
  const std::string bar_colour = Sgr("1;46");
  const std::string long_line(48, 'L');
  struct {
    const char* name;
    Ops ops;
    std::string bytes;
  } kCases[] = {
      {"text", Bar({Text("Hello")}),
       bar_colour + "Hello" + Blanks(43) + Cup(3, 23)},
      {"empty line", Bar({Text("")}), bar_colour + Blanks(48) + Cup(3, 23)},
      {"full line", Bar({Text(long_line)}),
       bar_colour + long_line + Cup(3, 23)},
      // Another colour would have to change back for the rest of the bar.
      {"colour change inside the text",
       Bar({Text("Hi"), Attr(kBrightRed), Text("yo")}),
       bar_colour + "Hi" + Blanks(46) + Csi("46D") + Sgr("31;40") + "yo" +
           Cup(3, 23)},
      {"text from inside the bar", Bar({Text("ab")}, 30),
       bar_colour + Blanks(7) + "ab" + Blanks(39) + Cup(3, 23)},
      {"skips ahead between pieces",
       Bar({Text("ab"), Move(2, 30), Text("cd")}),
       bar_colour + "ab" + Blanks(5) + "cd" + Blanks(39) + Cup(3, 23)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EncodeFrom(TermKind::kAnsi, Deferral::kDeferred, kBarStart,
                         c.ops),
              c.bytes)
        << c.name;
    ExpectSameScreenAsAtOnce(c.name, TermKind::kAnsi, kBarStart, c.ops);
  }
  // What the same bar cost when sent at once: 10 bytes more.
  EXPECT_EQ(EncodeFrom(TermKind::kAnsi, Deferral::kAtOnce, kBarStart,
                       Bar({Text("Hello")})),
            bar_colour + Blanks(48) + Csi("48D") + "Hello" + Cup(3, 23));
}

// AVATAR already sends the run as one ^Y; holding it saves the goto back.
TEST(EncoderDeferralTest, AvatarBarSavesTheMoveBack) {
  const Ops bar = Bar({Text("Hello")});
  EXPECT_EQ(EncodeFrom(TermKind::kAvatar, Deferral::kDeferred, kBarStart, bar),
            AvtAttr(kCyanBar) + "Hello" + AvtRepeat(' ', 43) + AvtGoto(3, 23));
  EXPECT_EQ(EncodeFrom(TermKind::kAvatar, Deferral::kAtOnce, kBarStart, bar),
            AvtAttr(kCyanBar) + AvtRepeat(' ', 48) + AvtGoto(2, 23) + "Hello" +
                AvtGoto(3, 23));
  ExpectSameScreenAsAtOnce("avatar bar", TermKind::kAvatar, kBarStart, bar);
}

// Where holding the run back must not change what the caller sees.
TEST(EncoderDeferralTest, EverythingElseLetsTheRunGoFirst) {
  const TermState start{0x07, 4, 10};
  const Ops kCases[] = {
      // A run ending in column 80 goes at once; what follows is absolute.
      {Move(6, 75), Attr(0x1E), Spaces(6), Text("\r\nX")},
      {Move(6, 71), Attr(0x1E), Spaces(10), Move(6, 71), Text("ab")},
      {Attr(0x3F), Spaces(20), Move(6, 3), Text("x")},
      {Attr(0x3F), Spaces(5), Move(4, 10), Text("much longer than five")},
      {Attr(0x3F), Spaces(30), Move(4, 10), Text("ab"), Attr(kBrightRed),
       Text("cd"), Attr(0x8E), Text("ef")},
      // The tail of the run, then a screen file where the text ended.
      {Attr(0x3F), Spaces(30), Move(4, 10), Text("ab"),
       Raw("\x1b[1;31mART\r\n")},
      {Attr(0x3F), Spaces(30), Move(4, 10), Text("ab"), Clear(), Text("t")},
      {Attr(0x3F), Spaces(20), Move(4, 12), Text("a\rb")},
      {Attr(0x3F), Spaces(20), Move(4, 10), Text("abc"), Move(4, 11),
       Text("Z")},
      {Attr(0x3F), Spaces(20), Move(4, 15), Move(4, 12), Move(9, 9),
       Text("q")},
      {Attr(0x3F), Spaces(10), Attr(0x5E), Spaces(10), Move(4, 12), Text("x")},
      {Attr(0x3F), Spaces(20), Flush(), Move(4, 10), Text("after flush")},
      {Move(3, 70), Attr(0x3F), Spaces(10), Text("xy")},  // 79, then 80
      {Attr(0x3F), Spaces(12), Move(4, 14)},  // a flush leaves it there
  };
  int n = 0;
  for (const Ops& ops : kCases) {
    for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
      ExpectSameScreenAsAtOnce("case " + std::to_string(n), kind, start, ops);
    }
    ++n;
  }
  // Column 80: sent exactly as before.
  EXPECT_EQ(EncodeFrom(TermKind::kAnsi, Deferral::kDeferred, start, kCases[0]),
            EncodeFrom(TermKind::kAnsi, Deferral::kAtOnce, start, kCases[0]));
}

TEST(EncoderDeferralTest, HoldsOnlyWhatItCanPlace) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.Sync(kBarStart);
  e.SetAttr(kCyanBar, &out);
  e.Repeat(' ', 48, &out);
  EXPECT_TRUE(e.holding());
  EXPECT_EQ(out, "");
  EXPECT_EQ(e.state(), (TermState{kCyanBar, 2, 71}));  // as the kit sees it
  EXPECT_EQ(e.terminal(), kBarStart);                  // as the caller does
  e.Flush(&out);
  EXPECT_FALSE(e.holding());
  EXPECT_EQ(out, Sgr("1;46") + Blanks(48));
  EXPECT_EQ(e.terminal(), e.state());

  // Not where the cursor is unknown, not in an unknown colour, not other
  // characters.
  const struct {
    TermState from;
    bool set_colour;
    char ch;
  } kNotHeld[] = {
      {TermState{0x07, -1, -1}, true, ' '},
      {TermState{-1, 2, 23}, false, ' '},
      {kBarStart, true, '-'},
  };
  for (const auto& c : kNotHeld) {
    Encoder f(TermKind::kAnsi);
    f.Sync(c.from);
    std::string bytes;
    if (c.set_colour) f.SetAttr(kCyanBar, &bytes);
    f.Repeat(static_cast<std::uint8_t>(c.ch), 10, &bytes);
    EXPECT_FALSE(f.holding()) << c.ch << " " << c.from.row;
    EXPECT_NE(bytes.find(std::string(10, c.ch)), std::string::npos);
  }
}

TEST(EncoderDeferralTest, PlainSendsNoColourOrCursorEvenForBars) {
  Encoder e(TermKind::kPlain);
  const std::string out = Encode(
      &e, Bar({Text("Hi"), Attr(kBrightRed), Text("yo")}));
  EXPECT_EQ(out, Blanks(48) + "Hiyo");
  EXPECT_FALSE(e.holding());
}

}  // namespace
}  // namespace kit
