#include "kit/screen/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_asserts.h"

namespace kit {
namespace {

using test_support::CellAt;
using test_support::RowText;
using test_support::TextAt;

constexpr std::uint8_t kGrey = 0x07;

TEST(ScreenModelTest, StartsBlankGreyOnBlackAtHome) {
  ScreenModel m;
  EXPECT_EQ(CellAt(m, 24, 79), (Cell{' ', kGrey}));
  EXPECT_EQ(m.cursor_row(), 0);
  EXPECT_EQ(m.cursor_col(), 0);
  EXPECT_EQ(m.attr(), kGrey);
}

struct CursorCase {
  const char* input;
  int row, col;  // 0-based, where the cursor ends
};

TEST(ScreenModelTest, CursorCommands) {
  const CursorCase kCases[] = {
      {"\x1b[5;10H", 4, 9},
      {"\x1b[5;10f", 4, 9},         // HVP
      {"\x1b[5H", 4, 0},            // column defaults to 1
      {"\x1b[;7H", 0, 6},           // empty row defaults to 1
      {"\x1b[0;0H", 0, 0},          // 0 means 1
      {"\x1b[99;99H", 24, 79},      // clamped
      {"\x1b[10;10H\x1b[3A", 6, 9},
      {"\x1b[10;10H\x1b[A", 8, 9},  // missing count is 1
      {"\x1b[10;10H\x1b[0A", 8, 9}, // 0 count is 1
      {"\x1b[10;10H\x1b[99A", 0, 9},
      {"\x1b[10;10H\x1b[4B", 13, 9},
      {"\x1b[10;10H\x1b[99B", 24, 9},  // CUD at the bottom does not scroll
      {"\x1b[10;10H\x1b[5C", 9, 14},
      {"\x1b[10;10H\x1b[99C", 9, 79},
      {"\x1b[10;10H\x1b[4D", 9, 5},
      {"\x1b[10;10H\x1b[99D", 9, 0},
      {"\x1b[3;4H\x1b[s\x1b[20;20H\x1b[u", 2, 3},
      {"\x1b[3;4HAB\r", 2, 0},
      {"\x1b[3;4H\n", 3, 3},        // LF keeps the column
      {"\x1b[3;4H\b\b\b\b\b", 2, 0},
      {"\x1b[3;4H\t", 2, 8},
      {"\x1b[3;77H\t\t", 2, 79},    // last tab stop is column 80
      {"\x1b[3;4H\f", 0, 0},
      {"\x1b[3;4H\x1b[2J", 0, 0},
      {"\x1b[3;4H\x1b[J", 2, 3},    // ED 0 does not move
      {"\x1b[3;4H\x1b[?5H", 2, 3},  // private marker: not CUP
      {"\x1b[3;4H\x1b[20G", 2, 19},  // CHA
      {"\x1b[3;4H\x1b[20`", 2, 19},  // HPA
      {"\x1b[3;4H\x1b[G", 2, 0},
      {"\x1b[3;4H\x1b[12d", 11, 3},  // VPA keeps the column
      {"\x1b[3;4H\x1b[3a", 2, 6},   // HPR
      {"\x1b[3;4H\x1b[3e", 5, 3},   // VPR
      {"\x1b[3;4H\x1b[2E", 4, 0},   // CNL
      {"\x1b[3;4H\x1b[2F", 0, 0},   // CPL
      {"\x1b[3;4H\x1b[99d\x1b[99G", 24, 79},
  };
  for (const CursorCase& c : kCases) {
    ScreenModel m;
    m.Feed(c.input);
    EXPECT_EQ(m.cursor_row(), c.row) << testing::PrintToString(c.input);
    EXPECT_EQ(m.cursor_col(), c.col) << testing::PrintToString(c.input);
  }
}

struct SgrCase {
  const char* input;
  std::uint8_t attr;
};

TEST(ScreenModelTest, SgrToPcAttribute) {
  const SgrCase kCases[] = {
      {"\x1b[31m", 0x04},            // ANSI red is PC 4
      {"\x1b[34m", 0x01},            // ANSI blue is PC 1
      {"\x1b[33;44m", 0x16},         // brown on blue
      {"\x1b[36;41m", 0x43},
      {"\x1b[1;37m", 0x0F},
      {"\x1b[1m\x1b[32m", 0x0A},     // bright survives a colour change
      {"\x1b[5;1;35;46m", 0xBD},
      {"\x1b[1;5;31;42m\x1b[0m", kGrey},
      {"\x1b[1;31m\x1b[m", kGrey},   // no parameter is reset
      {"\x1b[1;31;44m\x1b[0;32m", 0x02},
      {"\x1b[34;43m\x1b[7m", 0x16},  // reverse swaps the colours
      {"\x1b[1;34;43m\x1b[7m", 0x1E},  // ... and keeps bright
      {"\x1b[31m\x1b[4;38;99m", 0x04},  // unknown parameters change nothing
      // Reverse video is a flag: colours set under it land swapped, and 27
      // or 0 puts them back.
      {"\x1b[7m\x1b[31m", 0x40},
      {"\x1b[7m\x1b[31;44m", 0x41},
      {"\x1b[34;43m\x1b[7m\x1b[7m", 0x16},  // a second 7 changes nothing
      {"\x1b[34;43m\x1b[7m\x1b[27m", 0x61},
      {"\x1b[7m\x1b[32m\x1b[27m", 0x02},
      {"\x1b[7m\x1b[0;36m", 0x03},
      {"\x1b[1;5;31;44m\x1b[22m", 0x94},
      {"\x1b[1;5;31;44m\x1b[25m", 0x1C},
      {"\x1b[1;31;44m\x1b[39;49m", 0x0F},  // the default colours
      {"\x1b[33m\x1b[38;5;1m", 0x06},  // 38's arguments are no SGR codes
  };
  for (const SgrCase& c : kCases) {
    ScreenModel m;
    m.Feed(c.input);
    EXPECT_EQ(m.attr(), c.attr) << testing::PrintToString(c.input);
  }
}

// Where the model cannot vouch for what a terminal shows: codes it does not
// know, and the column-80 wrap that xterm-family terminals defer, followed
// by anything but a character or an absolute move.
TEST(ScreenModelTest, DoubtFollowsWhatTerminalsMayShowOtherwise) {
  constexpr std::uint8_t kRow = kDoubtRow, kCol = kDoubtCol,
                         kCur = kDoubtCursor, kAttr = kDoubtAttr,
                         kCells = kDoubtCells;
  const std::string row80 = "\x1b[5;1H" + std::string(80, '=');
  const struct {
    std::string input;
    std::uint8_t doubt;
  } kCases[] = {
      {"\x1b[5;5HAB\x1b[31;1m\x1b[20G\x1b[3d\r\n\x1b[2K", 0},
      {"\x1b[?7h", kCur | kAttr},             // private: unknown
      {"\x1b[5;5y", kCur | kAttr},            // unknown final byte
      {"\x1b" "7", kCur | kAttr},             // ESC 7: not ours
      {"\x1b[1234567;1H", kCur | kAttr},      // discarded as malformed
      {"\x1b[4m", kAttr},                     // unknown SGR parameter
      {"\x1b[38;5;100m", kAttr},
      {"\x1b[4mA", kAttr | kCells},           // drawn in an unknown colour
      {"\x1b[4m\x1b[0mA", 0},                 // SGR 0 settles the colour
      {"\x1b[?7h\x1b[1;1H\x1b[0mA", 0},
      {"\x1b[?7h\x1b[3d", kCol | kAttr},      // VPA settles the row only
      {"\x1b[?7h\x1b[20G\r", kRow | kAttr},
      {"\x1b[?7hA", kCur | kAttr | kCells},
      {"\f", kCur},                           // a line feed on xterm
      {"\x1b[2J", kCur},                      // does not home on xterm
      {"\x1b[2J\x1b[H", 0},
      {"\x1b[?7h\x1b[H\x1b[2K", kAttr | kCells},  // erased in what colour?
      // Column 80 written: both kinds agree on a character or CUP...
      {row80 + "x", 0},
      {row80 + "\x1b[1;33mx", 0},
      {row80 + "\x1b[7;1H", 0},
      {row80 + "\x1b[s\x1b[1;1H", 0},
      // ... and part ways on anything else.
      {row80 + "\r\n", kRow},  // DOS art's CR LF after a full row
      {row80 + "\r", kRow},
      {row80 + "\x1b[20G", kRow},
      {row80 + "\x1b[8d", kCol},
      {row80 + "\x1b[8d\x1b[1G", 0},
      {row80 + "\x1b[2C", kCur},
      {row80 + "\b", kCur},
      {row80 + "\x1b[K", kCur | kCells},
      {row80 + "\x1b[s\x1b[1;1H\x1b[u", kCur},
      {row80 + "\rx", kRow | kCells},
      {"\x1b[25;1H" + std::string(80, '=') + "\r", kCells},  // scrolled?
  };
  for (const auto& c : kCases) {
    ScreenModel m;
    m.Feed(c.input);
    EXPECT_EQ(m.doubt(), c.doubt) << testing::PrintToString(c.input);
  }
  // Doubt set from outside (a terminal known in part) is read on.
  ScreenModel m;
  m.SetDoubt(kDoubtCursor);
  m.Feed("x");
  EXPECT_EQ(m.doubt(), kDoubtCursor | kDoubtCells);
}

TEST(ScreenModelTest, TextTakesTheAttribute) {
  ScreenModel m;
  m.Feed("\x1b[1;33;44mHi\x1b[0m!");
  EXPECT_EQ(CellAt(m, 0, 0), (Cell{'H', 0x1E}));
  EXPECT_EQ(CellAt(m, 0, 1), (Cell{'i', 0x1E}));
  EXPECT_EQ(CellAt(m, 0, 2), (Cell{'!', kGrey}));
}

// Column 80 wraps at once: the cursor is on the next row right after the
// character, with no deferred state (a CR then stays on the new row).
TEST(ScreenModelTest, WritingColumn80WrapsAtOnce) {
  ScreenModel m;
  // A lands at index 78 and B at 79, the last column, which moves the cursor to row index 3.
  m.Feed("\x1b[3;79HAB");
  EXPECT_EQ(TextAt(m, 2, 78, 2), "AB");
  EXPECT_EQ(m.cursor_row(), 3);
  EXPECT_EQ(m.cursor_col(), 0);
  EXPECT_TRUE(m.wrapped_at_last_column());
  m.Feed("\rC");
  EXPECT_FALSE(m.wrapped_at_last_column());
  EXPECT_EQ(CellAt(m, 3, 0).ch, 'C');
  EXPECT_EQ(RowText(m, 2), std::string(78, ' ') + "AB");
}

TEST(ScreenModelTest, BottomRowScrollsInCurrentAttribute) {
  ScreenModel m;
  // The line feed on the last row moves everything up one: "top" is lost and "last" goes to row
  // 23. Setting only the background turns 0x07 into 0x17, which fills the new row. The cursor
  // keeps column 4, just after "last".
  m.Feed("top\x1b[2;1Hsecond\x1b[25;1Hlast\x1b[44m\n");
  EXPECT_EQ(RowText(m, 0), "second");
  EXPECT_EQ(RowText(m, 23), "last");
  EXPECT_EQ(CellAt(m, 24, 0), (Cell{' ', 0x17}));
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_col(), 4);
  // Writing the bottom-right cell scrolls too.
  m.Feed("\x1b[25;80HZ");
  EXPECT_EQ(CellAt(m, 23, 79).ch, 'Z');
  EXPECT_EQ(RowText(m, 24), "");
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_col(), 0);
}

TEST(ScreenModelTest, EraseCommands) {
  // Leaves the cursor on the fifth B, index 4 of row 1. Red background is set after the text is
  // drawn, so only erased cells can show it: 0x07 becomes 0x47.
  const std::string kFill =
      "\x1b[1;1HAAAAAAAAAA\x1b[2;1HBBBBBBBBBB\x1b[3;1HCCCCCCCCCC\x1b[2;5H"
      "\x1b[41m";
  // The cursor's own cell is erased in both directions: K keeps four Bs, while 1K blanks indexes 0
  // to 4 and keeps five.
  struct {
    const char* erase;
    const char* row0;
    const char* row1;
    const char* row2;
  } kCases[] = {
      {"\x1b[K", "AAAAAAAAAA", "BBBB", "CCCCCCCCCC"},
      {"\x1b[0K", "AAAAAAAAAA", "BBBB", "CCCCCCCCCC"},
      {"\x1b[1K", "AAAAAAAAAA", "     BBBBB", "CCCCCCCCCC"},
      {"\x1b[2K", "AAAAAAAAAA", "", "CCCCCCCCCC"},
      {"\x1b[J", "AAAAAAAAAA", "BBBB", ""},
      {"\x1b[1J", "", "     BBBBB", "CCCCCCCCCC"},
      {"\x1b[2J", "", "", ""},
      {"\f", "", "", ""},
  };
  for (const auto& c : kCases) {
    ScreenModel m;
    m.Feed(kFill + c.erase);
    const std::string name = testing::PrintToString(c.erase);
    EXPECT_EQ(RowText(m, 0), c.row0) << name;
    EXPECT_EQ(RowText(m, 1), c.row1) << name;
    EXPECT_EQ(RowText(m, 2), c.row2) << name;
  }
  // Erased cells take the current attribute.
  ScreenModel m;
  m.Feed(kFill + "\x1b[K");
  EXPECT_EQ(CellAt(m, 1, 4), (Cell{' ', 0x47}));
  EXPECT_EQ(CellAt(m, 1, 3), (Cell{'B', kGrey}));
}

TEST(ScreenModelTest, SequenceSplitAcrossFeeds) {
  ScreenModel m;
  m.Feed("AB\x1b");
  // The cursor goes from column 2 back to 0, so OK overwrites AB. Had the ESC been forgotten,
  // "[2DOK" would appear as text.
  m.Feed("[2DOK");
  EXPECT_EQ(RowText(m, 0), "OK");
}

// Where the bytes fed leave the parser: inside a sequence, the next byte a
// terminal gets is part of it. C0 controls inside one leave it open.
TEST(ScreenModelTest, InSequenceFollowsTheParser) {
  const struct {
    const char* bytes;
    bool avatar;
    bool open;
  } cases[] = {
      {"AB", false, false},         {"\x1b", false, true},
      {"\x1b[1;3", false, true},    {"\x1b[1;3\r", false, true},
      {"\x1b[1;3H", false, false},  {"\x1b(", false, true},
      {"\x1b(B", false, false},     {"\x1b[1\x18", false, false},
      {"\x16", false, false},       {"\x16", true, true},
      {"\x16\x01", true, true},     {"\x16\x01\x1b", true, false},
      {"\x16\x08\x05", true, true}, {"\x19x", true, true},
      {"\x19x\x03", true, false},   {"\x16\x07", true, false},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.SetAvatar(c.avatar);
    m.Feed(c.bytes);
    EXPECT_EQ(m.InSequence(), c.open) << c.bytes << " avatar " << c.avatar;
  }
}

// Drawing without the parser gives the screen the parser would, and the
// parser never sees the bytes.
TEST(ScreenModelTest, DrawIsFeedWithoutTheParser) {
  const std::string kTexts[] = {"plain", "a\rb\n\tc\bd", std::string(85, 'w'),
                                "\xc4\xb3\xdb ok",
                                std::string("bell\a, NUL\0 and DEL\x7f", 20)};
  for (const std::string& text : kTexts) {
    ScreenModel fed;
    ScreenModel drawn;
    for (ScreenModel* m : {&fed, &drawn}) {
      m->SetCursor(24, 70);
      m->SetAttr(0x1E);
    }
    fed.Feed(text);
    drawn.Draw(text);
    for (int r = 0; r < kScreenRows; ++r) {
      EXPECT_EQ(RowText(drawn, r), RowText(fed, r)) << text << " row " << r;
    }
    EXPECT_EQ(CellAt(drawn, 24, 70), CellAt(fed, 24, 70)) << text;
    EXPECT_EQ(drawn.cursor_row(), fed.cursor_row()) << text;
    EXPECT_EQ(drawn.cursor_col(), fed.cursor_col()) << text;
    EXPECT_EQ(drawn.wrapped_at_last_column(), fed.wrapped_at_last_column());
    EXPECT_EQ(drawn.parsed_bytes(), 0u) << text;
  }
}

TEST(ScreenModelTest, ControlsDrawNothing) {
  ScreenModel m;
  // The explicit length of 8 keeps the NUL, which would otherwise end the string after A.
  m.Feed(std::string("A\0\a\x7f\x0e\x16\x19" "B", 8));
  EXPECT_EQ(RowText(m, 0), "AB");
}

TEST(ScreenModelTest, AvatarCodesOnlyWhenEnabled) {
  // Go to row 3, column 5, set attribute 0x1E, draw X, then repeat '-' four times. Without AVATAR
  // the control bytes draw nothing, and 0x08 is a backspace with no room to move at column 0, so
  // just "X-" is left.
  const std::string bytes = "\x16\x08\x03\x05\x16\x01\x1eX\x19-\x04";
  ScreenModel ansi;
  ansi.Feed(bytes);
  EXPECT_EQ(RowText(ansi, 0), "X-");

  ScreenModel avt;
  avt.SetAvatar(true);
  avt.Feed(bytes);
  EXPECT_EQ(RowText(avt, 2), "    X----");
  EXPECT_EQ(CellAt(avt, 2, 4), (Cell{'X', 0x1E}));
  EXPECT_EQ(CellAt(avt, 2, 8), (Cell{'-', 0x1E}));
}

TEST(ScreenModelTest, AvatarClearSetsCyanAndHomes) {
  ScreenModel m;
  m.SetAvatar(true);
  // The clear switches to cyan before it erases, so the cell that held the first 't' ends as a
  // blank in 0x03, not in 0x4E.
  m.Feed("\x16\x01\x4e\x16\x08\x05\x05text\x0c");
  EXPECT_EQ(m.attr(), 0x03);
  EXPECT_EQ(CellAt(m, 4, 4), (Cell{' ', 0x03}));
  EXPECT_EQ(m.cursor_row(), 0);
  EXPECT_EQ(m.cursor_col(), 0);
  // An ANSI form feed keeps the attribute.
  ScreenModel a;
  a.Feed("\x1b[1;33;41m\f");
  EXPECT_EQ(a.attr(), 0x4E);
  EXPECT_EQ(CellAt(a, 4, 4), (Cell{' ', 0x4E}));
}

TEST(ScreenModelTest, AvatarBlinkAndEraseLine) {
  ScreenModel m;
  m.SetAvatar(true);
  // Goes back to the C, sets 0x12, adds blink to make 0x92, erases C to F, then draws the star.
  // Blink has to follow the attribute code, which begins with a reset.
  m.Feed("ABCDEF\x16\x08\x01\x03\x16\x01\x12\x16\x02\x16\x07*");
  EXPECT_EQ(RowText(m, 0), "AB*");
  EXPECT_EQ(CellAt(m, 0, 2), (Cell{'*', 0x92}));
  EXPECT_EQ(CellAt(m, 0, 3), (Cell{' ', 0x92}));
}

TEST(ScreenModelTest, ClearAndGeneration) {
  ScreenModel m;
  // The counter is compared only for growth, so the size of its step is left open.
  const std::uint64_t g0 = m.generation();
  m.Feed("\x1b[31mxy");
  const std::uint64_t g1 = m.generation();
  EXPECT_GT(g1, g0);
  m.Feed("\x1b[?1h");  // ignored sequence: nothing changed
  EXPECT_EQ(m.generation(), g1);
  m.Clear();
  EXPECT_GT(m.generation(), g1);
  // Clear blanks in the current attribute, here red from the earlier SGR, and does not go back to
  // grey.
  EXPECT_EQ(CellAt(m, 0, 0), (Cell{' ', 0x04}));
  EXPECT_EQ(m.cursor_col(), 0);
}

// After malformed input the parser must be back in step: "OK" lands where
// the garbage left the cursor, in a sane attribute.
struct SentinelCase {
  const char* name;
  std::string garbage;
  // 0-based cell where the O is expected.
  int row, col;
  std::uint8_t attr;
};

TEST(ScreenModelTest, SentinelAfterMalformedInput) {
  // Overlong or overfull sequences are dropped whole, so none of their parameters take effect.
  // Five digits are still accepted, and 99999 is clamped at the edge. The high byte ends its CSI
  // and is drawn at column 0, which pushes OK to column 1.
  const SentinelCase kCases[] = {
      {"OverlongParam", "\x1b[1234567890;5H", 0, 0, kGrey},
      {"TooManyParams", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1m", 0, 0,
       kGrey},
      {"UnknownFinal", "\x1b[5;5y", 0, 0, kGrey},
      {"CanMidSequence", "\x1b[1;31\x18", 0, 0, kGrey},
      {"SubMidSequence", "\x1b[10;10\x1a", 0, 0, kGrey},
      {"EscRestarts", "\x1b[31\x1b[3;3H", 2, 2, kGrey},
      {"HugeCount", "\x1b[99999A\x1b[99999D", 0, 0, kGrey},
      {"PrivateSgr", "\x1b[?1;31m", 0, 0, kGrey},
      {"Cp437InsideCsi", "\x1b[4\xb2", 0, 1, kGrey},
      {"SgrAfterGarbage", "\x1b[;;;;;m\x1b[1;32m", 0, 0, 0x0A},
  };
  for (const SentinelCase& c : kCases) {
    ScreenModel m;
    m.Feed(c.garbage);
    // Sent in a separate Feed to the same parser: a sequence still open after the garbage would
    // swallow the O or K.
    m.Feed("OK");
    EXPECT_EQ(TextAt(m, c.row, c.col, 2), "OK") << c.name;
    EXPECT_EQ(CellAt(m, c.row, c.col).attr, c.attr) << c.name;
  }
}

TEST(ScreenModelTest, AvatarSentinelAfterMalformedInput) {
  // 0xc8 and 0x4e ask for row 200, column 78. The row is clamped to 24 and the column is index 77,
  // so OK ends at 78 and does not trigger a scroll. In the last case 0x1b is a count of 27,
  // filling indexes 0 to 26.
  const SentinelCase kCases[] = {
      {"UnknownCode", "\x16\x7f", 0, 0, kGrey},
      {"GotoOffScreen", "\x16\x08\xc8\x4e", 24, 77, kGrey},
      {"GotoZero", std::string("\x16\x08\0\0", 4), 0, 0, kGrey},
      {"AttrZero", std::string("\x16\x01\0", 3), 0, 0, 0x00},
      {"CountIsRawNotEsc", "\x19-\x1b", 0, 27, kGrey},
  };
  for (const SentinelCase& c : kCases) {
    ScreenModel m;
    m.SetAvatar(true);
    m.Feed(c.garbage);
    m.Feed("OK");
    EXPECT_EQ(TextAt(m, c.row, c.col, 2), "OK") << c.name;
    EXPECT_EQ(CellAt(m, c.row, c.col).attr, c.attr) << c.name;
  }
}

}  // namespace
}  // namespace kit
