#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/output/encoder.h"
#include "kit/screen/screen_model.h"
#include "tests/kit/output/screen_ops.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace kit {
namespace {

using test_support::SameScreen;
using test_support::VtermScreen;

// Sends the encoder's bytes to our model and to libvterm, in uneven chunks,
// and checks they agree cell by cell.
void ExpectSameScreens(const std::string& name, const std::string& bytes) {
  ScreenModel model;
  VtermScreen vterm;
  for (std::size_t i = 0, step = 1; i < bytes.size(); i += step, step = step % 7 + 1) {
    model.Feed(std::string_view(bytes).substr(i, step));
    vterm.Feed(std::string_view(bytes).substr(i, step));
  }
  std::string diff;
  EXPECT_TRUE(SameScreen(model, vterm, &diff))
      << name << "\n" << diff << "ours:\n"
      << test_support::DumpScreen(model) << "vterm:\n"
      << test_support::DumpScreen(vterm);
}

// Every attribute, reached from the one before: bright, blink and the
// resets they need.
TEST(VtermCrossCheckTest, EveryColourChange) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  for (int a = 0; a < 256; ++a) {
    e.MoveTo(a / 16 + 1, (a % 16) * 5 + 1, &out);
    e.SetAttr(static_cast<std::uint8_t>(a), &out);
    e.Text("Ab", &out);
    e.SetAttr(static_cast<std::uint8_t>(255 - a), &out);
    e.Text("c", &out);
  }
  ExpectSameScreens("colours", out);
}

TEST(VtermCrossCheckTest, EveryMoveForm) {
  const int kPath[][2] = {
      {1, 1},  {1, 2},   {1, 10},  {1, 9},  {1, 3},  {2, 3},  {9, 3},
      {8, 3},  {3, 3},   {3, 1},   {4, 1},  {4, 2},  {20, 60}, {21, 61},
      {19, 1}, {25, 80}, {1, 80},  {2, 71}, {3, 23}, {18, 23}, {1, 27},
      {25, 1}, {24, 79}, {12, 40}, {12, 39}, {13, 1}, {13, 80},
  };
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.SetAttr(0x1E, &out);
  char mark = 'a';
  for (const auto& p : kPath) {
    e.MoveTo(p[0], p[1], &out);
    if (p[0] == 25 && p[1] == 80) continue;  // writing there scrolls
    e.Text(std::string(1, mark++), &out);
  }
  ExpectSameScreens("moves", out);
}

// Runs that wrap at column 80 and scroll at the bottom, in colour.
TEST(VtermCrossCheckTest, RepeatsWrapsAndScrolls) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.SetAttr(0x5F, &out);
  e.MoveTo(3, 70, &out);
  e.Repeat('=', 30, &out);
  e.Text("after", &out);
  e.MoveTo(24, 75, &out);
  e.SetAttr(0x2A, &out);
  e.Repeat('#', 100, &out);  // through the bottom-right corner
  e.Text("\r\ntail", &out);
  e.MoveTo(1, 1, &out);
  e.Repeat(' ', 80, &out);   // exactly one row
  e.Text("next", &out);
  e.MoveTo(6, 75, &out);
  e.Repeat('-', 6, &out);    // ends in column 80: the wrap is due at once
  e.Text("\r\nX", &out);
  e.MoveTo(25, 80, &out);
  e.Text("Z", &out);         // the bottom-right cell scrolls the screen
  ExpectSameScreens("repeats", out);
}

TEST(VtermCrossCheckTest, ClearsAndArt) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.SetAttr(0x4E, &out);
  e.Text("gone", &out);
  e.ClearScreen(&out);   // clears in the current colour, homes
  e.Text("top", &out);
  e.SetAttr(0x17, &out);
  e.MoveTo(5, 1, &out);
  std::string art;
  for (int b = 0x80; b <= 0xFF; ++b) art += static_cast<char>(b);
  e.Text(art, &out);     // CP437 art bytes, 128 of them: wraps once
  e.Text("\x1b[2J", &out);
  e.Text("after 2J", &out);
  ExpectSameScreens("clears", out);

  // libvterm alone: the glyphs come back as their CP437 bytes.
  VtermScreen vterm;
  vterm.Feed("\xb0\xb1\xb2\xdb\xdd\xde\xff");
  EXPECT_EQ(test_support::TextAt(vterm, 0, 0, 7),
            "\xb0\xb1\xb2\xdb\xdd\xde\xff");
}

// Two pages of bars over each other, as the profile screen paints them:
// held-back spaces, text in the bar's colour and in markup colours, a
// name that runs past its bar.
TEST(VtermCrossCheckTest, ProfileBarsOverAnotherPage) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.SetAttr(0x07, &out);
  for (int page = 0; page < 2; ++page) {
    e.MoveTo(1, 27, &out);
    e.SetAttr(0x5E, &out);
    e.Repeat(' ', 25, &out);
    e.MoveTo(1, 27, &out);
    e.Text(page == 0 ? "A name far longer than its bar" : "Short", &out);
    e.MoveTo(2, 23, &out);
    for (int r = 2; r <= 17; ++r) {
      const std::uint8_t bar = r % 2 == 0 ? 0x3F : 0x7F;
      e.SetAttr(bar, &out);
      e.Repeat(' ', 48, &out);
      e.MoveTo(r, 23, &out);
      const int len = (r * 7 + page * 31) % 49;
      e.Text(std::string(static_cast<std::size_t>(len), 'a' + r), &out);
      if (r % 5 == page) {
        e.SetAttr(0x0C, &out);  // a colour word in the line
        e.Text("red", &out);
        e.SetAttr(bar, &out);
        e.Text("!", &out);
      }
      e.MoveTo(r + 1, 23, &out);
    }
    e.MoveTo(1, 1, &out);
    e.Flush(&out);
  }
  ExpectSameScreens("bars", out);

  // And the bars are what the second page asked for.
  VtermScreen vterm;
  vterm.Feed(out);
  EXPECT_EQ(test_support::TextAt(vterm, 0, 26, 30),
            "Short" + std::string(20, ' ') + "s bar");  // the old name's tail
  const int len = (2 * 7 + 31) % 49;                   // row 2's line
  EXPECT_EQ(test_support::TextAt(vterm, 1, 22, 48),
            std::string(len, 'c') + std::string(48 - len, ' '));
  EXPECT_EQ(vterm.At(1, 22 + 47), (Cell{' ', 0x3F}));
  EXPECT_EQ(vterm.At(1, 22 + 48), (Cell{' ', 0x07}));  // past the bar
}

TEST(VtermCrossCheckTest, RandomOperations) {
  for (std::uint32_t seed = 100; seed < 140; ++seed) {
    Encoder e(TermKind::kAnsi);
    std::string out;
    e.SetAttr(0x07, &out);
    out += test_support::Encode(&e, test_support::RandomOps(seed, 300));
    ExpectSameScreens("seed " + std::to_string(seed), out);
  }
}

// What the frame sends must show on libvterm, cell by cell, what the same
// calls drawn one by one show on our model: colour markup, column 80, form
// feeds and screen files of ANSI art between the frames, raw or through
// the frame. With ECH, CHA and REP for a terminal that has them, too.
TEST(VtermCrossCheckTest, FramesReachTheScreenOfTheCallsDrawnOneByOne) {
  for (std::uint32_t seed = 300; seed < 420; ++seed) {
    const bool extras = seed >= 360;
    std::vector<test_support::ScreenOp> ops;
    if (seed % 2 == 0) ops.push_back(test_support::Clear());  // framing at once
    const auto random = test_support::RandomOps(seed, 300, /*art=*/true);
    ops.insert(ops.end(), random.begin(), random.end());
    Encoder e(TermKind::kAnsi);
    e.UseEcmaExtras(extras);
    const std::string bytes = test_support::Encode(&e, ops);
    ScreenModel want;
    want.Feed(test_support::NaiveStream(ops, /*avatar=*/false));
    VtermScreen vterm;
    for (std::size_t i = 0, step = 1; i < bytes.size();
         i += step, step = step % 5 + 1) {
      vterm.Feed(std::string_view(bytes).substr(i, step));
    }
    std::string diff;
    EXPECT_TRUE(SameScreen(want, vterm, &diff))
        << "seed " << seed << "\n" << diff << "want:\n"
        << test_support::DumpScreen(want) << "vterm:\n"
        << test_support::DumpScreen(vterm);
  }
}

// On a terminal that takes a form feed as a line feed the draw after it
// still lands in the right rows.
TEST(VtermCrossCheckTest, FormFeedAsLineFeedStillLandsRight) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.SetAttr(0x07, &out);
  e.ClearScreen(&out);
  e.Text("top", &out);
  e.MoveTo(3, 1, &out);
  e.Text("third", &out);
  e.Flush(&out);
  VtermScreen xterm(VtermScreen::Adapt::kNone);
  xterm.Feed(out);
  EXPECT_EQ(test_support::RowText(xterm, 0), "top");
  EXPECT_EQ(test_support::RowText(xterm, 1), "");
  EXPECT_EQ(test_support::RowText(xterm, 2), "third");
  EXPECT_EQ(xterm.cursor_row(), 2);
  EXPECT_EQ(xterm.cursor_col(), 5);
}

// Drawing that stays clear of the bottom row: moves, colours, text with
// CR, LF and BS, repeats, text ending in or running past column 80.
std::vector<test_support::ScreenOp> RandomUpperOps(std::uint32_t seed, int n) {
  using test_support::ScreenOp;
  std::mt19937 rnd(seed);
  auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rnd);
  };
  std::vector<ScreenOp> ops;
  for (int i = 0; i < n; ++i) {
    const int row = pick(1, 20);
    const int col = pick(0, 2) == 0 ? 80 - pick(0, 3) : pick(1, 80);
    ops.push_back(test_support::Move(row, col));
    if (pick(0, 1)) ops.push_back(test_support::Attr(pick(0, 255)));
    std::string t;
    for (int k = pick(1, 12); k > 0; --k) {
      const int r = pick(0, 15);
      t += r == 0 ? '\r' : r == 1 ? '\n' : r == 2 ? '\b'
                          : static_cast<char>(pick(0x21, 0x7E));
    }
    switch (pick(0, 4)) {
      case 0: ops.push_back({ScreenOp::Kind::kRepeat, pick(0x21, 0x7E),
                             pick(1, 100), {}}); break;
      case 1:  // raw bytes are trusted to the model: no moves in them
        ops.push_back(test_support::Raw(std::string(pick(1, 3), '#')));
        break;
      case 2: {  // a screen file that may go through the frame
        const int c = pick(1, 60);
        ops.push_back(test_support::File(
            "\x1b[" + std::to_string(pick(1, 20)) + ";" + std::to_string(c) +
            "H\x1b[1;3" + std::to_string(pick(0, 7)) + "mfile" +
            "\x1b[" + std::to_string(pick(1, 20)) + "d\x1b[" +
            std::to_string(pick(1, 70)) + "G\x1b[7m<>\x1b[27m"));
        break;
      }
      default:
        ops.push_back(test_support::Text(t));
        break;
    }
    if (pick(0, 3) == 0) ops.push_back(test_support::Flush());
  }
  return ops;
}

// An xterm-family terminal waits with the wrap after column 80 and takes a
// form feed as a line feed; from a blank screen it must still show what
// the calls drawn one by one show on our model.
TEST(VtermCrossCheckTest, FramesOnADeferredWrapTerminal) {
  for (std::uint32_t seed = 500; seed < 580; ++seed) {
    std::vector<test_support::ScreenOp> ops = {test_support::Clear()};
    const auto random = RandomUpperOps(seed, 150);
    ops.insert(ops.end(), random.begin(), random.end());
    Encoder e(TermKind::kAnsi);
    e.UseEcmaExtras(seed >= 540);
    std::string bytes = test_support::Encode(&e, ops);
    e.Raw("", &bytes);  // the cursor exact, as before a screen file
    ScreenModel want;
    want.Feed(test_support::NaiveStream(ops, /*avatar=*/false));
    VtermScreen xterm(VtermScreen::Adapt::kNone);
    xterm.Feed(bytes);
    std::string diff;
    EXPECT_TRUE(SameScreen(want, xterm, &diff))
        << "seed " << seed << "\n" << diff << "want:\n"
        << test_support::DumpScreen(want) << "xterm:\n"
        << test_support::DumpScreen(xterm);
  }
}

// The harness must see real differences, or agreement means nothing.
TEST(VtermCrossCheckTest, SameScreenReportsDifferences) {
  ScreenModel model;
  VtermScreen vterm;
  model.Feed("\x1b[31mab");
  vterm.Feed("\x1b[32mab");
  std::string diff;
  EXPECT_FALSE(SameScreen(model, vterm, &diff));
  EXPECT_NE(diff.find("row 0 col 0"), std::string::npos) << diff;
  ScreenModel moved;
  VtermScreen same;
  moved.Feed("\x1b[2;2H");
  EXPECT_FALSE(SameScreen(moved, same, &diff));
  EXPECT_NE(diff.find("cursor"), std::string::npos) << diff;
}

// A file that only sets a colour and moves, taken up by the frame, and a
// clear after it: before anything else set a colour the clear would be in
// the BBS's, but the file's colour is the program's now, as it would be had
// the file gone raw.
TEST(VtermCrossCheckTest, AClearAfterAFileIsInTheColourTheFileLeft) {
  using test_support::ScreenOp;
  const std::vector<ScreenOp> ops = {
      test_support::Clear(), test_support::Move(6, 4),
      test_support::Text("\t\t\t"), test_support::Text("\t\t\r"),
      test_support::Clear(), test_support::Clear(), test_support::Clear(),
      test_support::File("\t\t\t\t\t\t\t\t\x1b[1;37m\t\t\x1b[4H"),
      test_support::Clear()};
  Encoder e(TermKind::kAnsi);
  std::string out = test_support::Encode(&e, ops);
  e.Flush(&out);
  ScreenModel want;
  want.Feed(test_support::NaiveStream(ops, /*avatar=*/false));
  VtermScreen got;
  got.Feed(out);
  std::string diff;
  EXPECT_TRUE(SameScreen(want, got, &diff)) << diff << testing::PrintToString(out);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_EQ(e.shown().At(r, c), want.At(r, c)) << r << "," << c;
    }
  }
  EXPECT_EQ(e.shown().cursor_row(), want.cursor_row());
  EXPECT_EQ(e.shown().cursor_col(), want.cursor_col());
}

// A file on the bottom row that scrolls leaves the bottom-right cell blank
// in its colour. The frame's difference cannot write that cell (it would
// scroll again): it erases it, or, in a bright colour ANSI does not erase
// in, the file goes as it stands.
TEST(VtermCrossCheckTest, AFileThatScrollsSetsTheBottomRightCell) {
  using test_support::ScreenOp;
  for (const char* colour : {"\x1b[0;31m", "\x1b[1;31m", "\x1b[0;37;44m"}) {
    for (const bool extras : {false, true}) {
      std::string pad;
      for (int k = 0; k < 6; ++k) pad += colour;  // the difference pays
      const std::vector<ScreenOp> ops = {
          test_support::Clear(), test_support::Move(25, 66),
          test_support::File(pad + "8\n\b\t\xfe\xff=+\x8d\n\xfcx\r"),
          test_support::Attr(0x00)};
      Encoder e(TermKind::kAnsi);
      e.UseEcmaExtras(extras);
      std::string out = test_support::Encode(&e, ops);
      ScreenModel want;
      want.Feed(test_support::NaiveStream(ops, /*avatar=*/false));
      VtermScreen got;
      got.Feed(out);
      std::string diff;
      EXPECT_TRUE(SameScreen(want, got, &diff))
          << testing::PrintToString(colour) << " extras " << extras << "\n"
          << diff << testing::PrintToString(out);
      for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) {
          ASSERT_EQ(e.shown().At(r, c), want.At(r, c)) << r << "," << c;
        }
      }
      // With REP the difference is the cheaper: erasable, the frame takes
      // the file up still.
      const bool raw = out.find(pad) != std::string::npos;
      EXPECT_EQ(raw, !extras || colour[2] == '1') << testing::PrintToString(out);
    }
  }
}

}  // namespace
}  // namespace kit
