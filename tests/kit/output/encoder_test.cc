#include "kit/output/encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

using namespace std::string_literals;

// Named sequences, so expected bytes read as intent.
std::string Csi(const std::string& body) { return "\x1b[" + body; }
std::string Sgr(const std::string& params) { return Csi(params + "m"); }
std::string Cup(int row, int col) {
  return Csi(std::to_string(row) + ";" + std::to_string(col) + "H");
}
const std::string kHome = Csi("H");
const std::string kCr = "\r";
const std::string kFormFeed = "\f";
std::string AvtAttr(std::uint8_t a) { return "\x16\x01"s + static_cast<char>(a); }
const std::string kAvtBlink = "\x16\x02";
const std::string kAvtUp = "\x16\x03";
const std::string kAvtDown = "\x16\x04";
const std::string kAvtLeft = "\x16\x05";
const std::string kAvtRight = "\x16\x06";
std::string AvtGoto(int row, int col) {
  return "\x16\x08"s + static_cast<char>(row) + static_cast<char>(col);
}
std::string AvtRepeat(char ch, int n) {
  return "\x19"s + ch + static_cast<char>(n);
}

TermState At(int row, int col, int attr = 0x07) { return {attr, row, col}; }
const TermState kUnknown{};

TEST(EncoderTest, AnsiColour) {
  struct {
    TermState from;
    std::uint8_t to;
    std::string bytes;
  } kCases[] = {
      {kUnknown, 0x07, Sgr("0")},
      {kUnknown, 0x1E, Sgr("0;1;33;44")},
      {At(1, 1, 0x07), 0x07, ""},
      {At(1, 1, 0x07), 0x04, Sgr("31")},
      {At(1, 1, 0x35), 0x3F, Sgr("1;37")},
      {At(1, 1, 0x0E), 0x06, Sgr("0;33")},   // bright must go off
      {At(1, 1, 0x8E), 0x0E, Sgr("0;1;33")},  // blink must go off
      {At(1, 1, 0x17), 0x07, Sgr("40")},
  };
  for (const auto& c : kCases) {
    Encoder e(TermKind::kAnsi);
    e.Sync(c.from);
    std::string out;
    e.SetAttr(c.to, &out);
    EXPECT_EQ(e.state().attr, c.to);
    e.Flush(&out);
    EXPECT_EQ(out, c.bytes) << int{c.to};
    EXPECT_EQ(e.terminal().attr, c.to);
  }
}

TEST(EncoderTest, AvatarColourIsARawByte) {
  struct {
    TermState from;
    std::uint8_t to;
    std::string bytes;
  } kCases[] = {
      {kUnknown, 0x00, AvtAttr(0x00)},  // a NUL on the wire
      {kUnknown, 0x1E, AvtAttr(0x1E)},
      {At(1, 1, 0x1E), 0x1E, ""},
      {At(1, 1, 0x07), 0x8F, AvtAttr(0x0F) + kAvtBlink},
      {At(1, 1, 0x0F), 0x8F, kAvtBlink},
      {At(1, 1, 0x8F), 0x0F, AvtAttr(0x0F)},
  };
  for (const auto& c : kCases) {
    Encoder e(TermKind::kAvatar);
    e.Sync(c.from);
    std::string out;
    e.SetAttr(c.to, &out);
    e.Flush(&out);
    EXPECT_EQ(out, c.bytes) << int{c.to};
  }
}

TEST(EncoderTest, AnsiCursorTakesTheShortestForm) {
  struct {
    TermState from;
    int row, col;
    std::string bytes;
  } kCases[] = {
      {kUnknown, 1, 27, Cup(1, 27)},
      {kUnknown, 1, 1, kHome},
      {kUnknown, 5, 1, Csi("5H")},
      {kUnknown, 30, 99, Cup(25, 80)},   // clamped as a terminal would
      {At(1, 27), 1, 27, ""},
      {At(2, 10), 2, 11, Csi("C")},
      {At(2, 10), 2, 15, Csi("5C")},
      {At(2, 10), 2, 7, Csi("3D")},
      {At(2, 10), 2, 1, kCr},
      {At(10, 40), 10, 2, kCr + Csi("C")},
      {At(2, 10), 3, 10, Csi("B")},
      {At(9, 10), 2, 10, Csi("7A")},
      {At(10, 40), 11, 1, Csi("B") + kCr},
      {At(20, 40), 21, 41, Csi("B") + Csi("C")},
      {At(5, 5), 7, 7, Cup(7, 7)},
      {At(18, 23), 1, 27, Cup(1, 27)},
      {At(2, 71), 3, 23, Cup(3, 23)},    // CUD + CUB 48 is no shorter
      {At(5, -1), 5, 1, kCr},            // row known, column not
      {At(5, -1), 6, 3, Cup(6, 3)},
      {At(-1, 10), 5, 10, Cup(5, 10)},
  };
  for (const auto& c : kCases) {
    Encoder e(TermKind::kAnsi);
    e.Sync(c.from);
    std::string out;
    e.MoveTo(c.row, c.col, &out);
    EXPECT_EQ(out, c.bytes) << c.from.row << "," << c.from.col << " -> "
                            << c.row << "," << c.col;
    EXPECT_EQ(e.state().row, std::min(c.row, 25));
    EXPECT_EQ(e.state().col, std::min(c.col, 80));
  }
}

TEST(EncoderTest, AvatarCursor) {
  struct {
    TermState from;
    int row, col;
    std::string bytes;
  } kCases[] = {
      {kUnknown, 1, 27, AvtGoto(1, 27)},  // 27 is the ESC byte, sent raw
      {At(2, 10), 2, 11, kAvtRight},
      {At(2, 10), 2, 9, kAvtLeft},
      {At(2, 10), 3, 10, kAvtDown},
      {At(3, 10), 2, 10, kAvtUp},
      {At(2, 10), 3, 1, kAvtDown + kCr},
      {At(2, 10), 2, 1, kCr},
      {At(2, 10), 3, 11, AvtGoto(3, 11)},  // two steps are no shorter
      {At(2, 10), 2, 12, AvtGoto(2, 12)},
      {At(2, -1), 2, 5, AvtGoto(2, 5)},
  };
  for (const auto& c : kCases) {
    Encoder e(TermKind::kAvatar);
    e.Sync(c.from);
    std::string out;
    e.MoveTo(c.row, c.col, &out);
    EXPECT_EQ(out, c.bytes) << c.from.row << "," << c.from.col << " -> "
                            << c.row << "," << c.col;
  }
}

TEST(EncoderTest, Repeats) {
  struct {
    TermKind kind;
    char ch;
    int count;
    std::string bytes;
  } kCases[] = {
      {TermKind::kAnsi, ' ', 5, "     "},
      {TermKind::kAnsi, 'x', 0, ""},
      {TermKind::kAvatar, ' ', 48, AvtRepeat(' ', 48)},
      {TermKind::kAvatar, 'x', 3, "xxx"},
      {TermKind::kAvatar, 'x', 4, AvtRepeat('x', 4)},
      {TermKind::kAvatar, '\xb2', 255, AvtRepeat('\xb2', 255)},
      {TermKind::kAvatar, 'x', 257, AvtRepeat('x', 255) + "xx"},
      {TermKind::kAvatar, 'x', 300, AvtRepeat('x', 255) + AvtRepeat('x', 45)},
      {TermKind::kAvatar, '\x16', 4, "\x16\x16\x16\x16"},  // never as ^Y
      {TermKind::kPlain, '-', 4, "----"},
  };
  for (const auto& c : kCases) {
    Encoder e(c.kind);
    std::string out;
    e.Repeat(static_cast<std::uint8_t>(c.ch), c.count, &out);
    EXPECT_EQ(out, c.bytes) << c.count;
  }
}

TEST(EncoderTest, TracksTheCursorOverText) {
  Encoder e(TermKind::kAnsi);
  e.Sync(At(3, 5));
  std::string out;
  e.Text("abc", &out);
  EXPECT_EQ(e.state(), At(3, 8));
  e.Text("\b\n", &out);
  EXPECT_EQ(e.state(), At(4, 7));
  e.Text("\r", &out);
  EXPECT_EQ(e.state(), At(4, 1));
  e.Sync(At(25, 3));
  e.Text("\n", &out);  // scrolls, stays on row 25
  EXPECT_EQ(e.state(), At(25, 3));
  e.Text("\t", &out);
  EXPECT_EQ(e.state(), At(25, -1));
  e.Sync(At(3, 3));
  e.Text("\x1b[5C", &out);
  EXPECT_EQ(e.state(), kUnknown);
  EXPECT_EQ(out, "abc\b\n\r\n\t\x1b[5C");
}

// Terminals defer the wrap after column 80 and the model does not, so after
// a character there the next move is absolute.
TEST(EncoderTest, Column80MakesThePositionUnknown) {
  Encoder e(TermKind::kAnsi);
  e.Sync(At(2, 79));
  std::string out;
  e.Text("a", &out);
  EXPECT_EQ(e.state(), At(2, 80));
  e.Text("b", &out);
  EXPECT_EQ(e.state().row, -1);
  EXPECT_EQ(e.state().col, -1);
  out.clear();
  e.MoveTo(3, 1, &out);
  EXPECT_EQ(out, Csi("3H"));

  Encoder avt(TermKind::kAvatar);
  avt.Sync(At(2, 78));
  avt.Repeat('-', 3, &out);
  EXPECT_EQ(avt.state().col, -1);
}

TEST(EncoderTest, ClearScreen) {
  Encoder ansi(TermKind::kAnsi);
  ansi.Sync(At(9, 9, 0x4E));
  std::string out;
  ansi.ClearScreen(&out);
  EXPECT_EQ(out, kFormFeed);
  EXPECT_EQ(ansi.state(), At(1, 1, 0x4E));  // ANSI keeps the colour
  out.clear();
  ansi.MoveTo(1, 1, &out);
  EXPECT_EQ(out, "");

  Encoder avt(TermKind::kAvatar);
  avt.Sync(At(9, 9, 0x4E));
  out.clear();
  avt.ClearScreen(&out);
  EXPECT_EQ(out, kFormFeed);
  EXPECT_EQ(avt.state(), At(1, 1, 0x03));  // AVT/0 ^L resets to cyan
  avt.SetAttr(0x03, &out);
  EXPECT_EQ(out, kFormFeed);
}

TEST(EncoderTest, PlainSendsTextOnly) {
  Encoder e(TermKind::kPlain);
  std::string out;
  e.SetAttr(0x1E, &out);
  e.MoveTo(5, 5, &out);
  e.Repeat(' ', 2, &out);
  e.Text("hi", &out);
  e.ClearScreen(&out);
  EXPECT_EQ(out, "  hi\f");
}

TEST(EncoderTest, RawForgetsTheState) {
  Encoder e(TermKind::kAnsi);
  e.Sync(At(4, 4, 0x1F));
  std::string out;
  e.Raw("\x1b[2J", &out);
  EXPECT_EQ(e.state(), kUnknown);
  e.SetAttr(0x1F, &out);
  e.Flush(&out);
  EXPECT_EQ(out, Csi("2J") + Sgr("0;1;44"));
}

}  // namespace
}  // namespace kit
