#include "kit/output/encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/screen/screen_model.h"
#include "tests/kit/output/named_sequences.h"
#include "tests/support/screen_asserts.h"

namespace kit {
namespace {

using namespace test_support;

// A profile page as the profile screen paints one: a name bar and sixteen
// line bars, each blanked in its colour and written over.
struct Page {
  std::string name;
  std::string lines[16];
};

void PaintPage(Encoder* e, const Page& page, std::string* out) {
  e->MoveTo(1, 27, out);
  e->SetAttr(0x5E, out);
  e->Repeat(' ', 25, out);
  e->MoveTo(1, 27, out);
  e->Text(page.name, out);
  for (int r = 2; r <= 17; ++r) {
    e->MoveTo(r, 23, out);
    e->SetAttr(r % 2 == 0 ? 0x3F : 0x7F, out);
    e->Repeat(' ', 48, out);
    e->MoveTo(r, 23, out);
    e->Text(page.lines[r - 2], out);
  }
  e->MoveTo(1, 1, out);
}

Page SamplePage() {
  Page p{"Captain Vela Morrow", {}};
  for (int i = 0; i < 16; ++i) {
    p.lines[i] = "Line " + std::to_string(i) + " of a profile, some words.";
  }
  return p;
}

// An encoder past its first clear, with `page` on the caller's screen and
// the terminal in the page's last colour (the pieces of a frame go out in
// any order, so the colour a flush leaves is its own choice).
Encoder WithPage(TermKind kind, const Page& page) {
  Encoder e(kind);
  std::string out;
  e.ClearScreen(&out);
  PaintPage(&e, page, &out);
  e.Settle(&out);
  return e;
}

// The encoder's bytes reach the screen it wants.
void ExpectShowsWanted(const Encoder& e) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_EQ(e.shown().At(r, c), e.wanted().At(r, c))
          << "row " << r << " col " << c;
    }
  }
  EXPECT_EQ(e.shown().cursor_row(), e.wanted().cursor_row());
  EXPECT_EQ(e.shown().cursor_col(), e.wanted().cursor_col());
}

TEST(EncoderTest, AnIdenticalRepaintSendsNothing) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    Encoder e = WithPage(kind, SamplePage());
    std::string out;
    PaintPage(&e, SamplePage(), &out);
    e.Flush(&out);
    EXPECT_EQ(out, "");
    // Nor does a flush with nothing drawn, or a colour asked for alone.
    e.SetAttr(0x1E, &out);
    e.Flush(&out);
    EXPECT_EQ(out, "");
  }
}

TEST(EncoderTest, OnlyTheChangedCellsGoOut) {
  Page next = SamplePage();
  next.lines[5] = "Line 5 of a profile, other words.";
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  PaintPage(&e, next, &out);
  e.Flush(&out);
  // "some" -> "other": from the change on, and the cursor home again.
  EXPECT_EQ(out, Cup(7, 44) + "other words." + kHome);
  ExpectShowsWanted(e);
}

// A short gap of unchanged cells is cheaper to write again than to move
// over; a long one is moved over.
TEST(EncoderTest, ShortGapsAreRewrittenLongOnesSkipped) {
  Page next = SamplePage();
  next.lines[0] = "Xine 0 of a profile, some words.";  // 'L' -> 'X'
  next.lines[0][3] = 'Y';                              // two cells later
  next.lines[0][30] = '?';                             // far right of it
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  PaintPage(&e, next, &out);
  e.Flush(&out);
  // From home: down a line and right is cheaper than CUP.
  EXPECT_EQ(out,
            "\n" + Csi("22C") + Sgr("46") + "XinY" + Csi("26C") + "?" + kHome);
  ExpectShowsWanted(e);
}

TEST(EncoderTest, ErasesTheRestOfALineWhereThatPays) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    Encoder e(kind);
    std::string out;
    e.ClearScreen(&out);
    e.MoveTo(5, 1, &out);
    e.Text("a long line of words that will go away again", &out);
    e.Flush(&out);
    out.clear();
    e.MoveTo(5, 1, &out);
    e.Text("a lo", &out);
    e.Repeat(' ', 60, &out);
    e.Flush(&out);
    const std::string erase = kind == TermKind::kAnsi ? kEraseLine : "\x16\x07";
    EXPECT_NE(out.find(erase), std::string::npos) << out;
    // Back 40, erase, on 60: less than the 60 blanks alone.
    EXPECT_LE(out.size(), 13u) << out;
    ExpectShowsWanted(e);
  }
}

// Bars of two colours taking turns, all rewritten: each colour is set once,
// its bars painted together, rather than a colour change on every row.
TEST(EncoderTest, PiecesOfOneColourGoOutTogether) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    Page next = SamplePage();
    for (int i = 0; i < 16; ++i) {
      next.lines[i] = "Another line " + std::to_string(i) + ", all new.";
    }
    Encoder e = WithPage(kind, SamplePage());
    std::string out;
    PaintPage(&e, next, &out);
    e.Flush(&out);
    ExpectShowsWanted(e);
    int changes = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (kind == TermKind::kAnsi ? out.compare(i, 2, "\x1b[") == 0 &&
                                        out.find_first_not_of("0123456789;", i + 2) ==
                                            out.find('m', i + 2)
                                  : out.compare(i, 2, "\x16\x01") == 0) {
        ++changes;
      }
    }
    EXPECT_LE(changes, 2) << out;  // the two bar colours
  }
}

// A typed character costs its echo: a space over a blank cell is one byte,
// not a move over it.
TEST(EncoderTest, ATypedCharacterCostsItsEcho) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    Encoder e(kind);
    std::string out;
    e.ClearScreen(&out);
    e.SetAttr(0x1F, &out);
    e.MoveTo(5, 10, &out);
    e.Repeat(' ', 47, &out);
    e.MoveTo(5, 10, &out);
    e.Settle(&out);
    for (const char* typed : {"a", " ", " ", "b"}) {
      out.clear();
      e.Text(typed, &out);
      e.Flush(&out);
      EXPECT_EQ(out, typed) << (kind == TermKind::kAnsi ? "ANSI" : "AVATAR");
    }
    ExpectShowsWanted(e);
  }
}

// Whether `out` holds a CSI sequence with final byte `final`.
bool HasCsi(const std::string& out, char final) {
  for (std::size_t i = out.find("\x1b["); i != std::string::npos;
       i = out.find("\x1b[", i + 1)) {
    std::size_t j = i + 2;
    while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
    if (j < out.size() && out[j] == final) return true;
  }
  return false;
}

// ECH, CHA and REP only for a terminal known to have them: lines that get
// shorter inside their bars, a rule of one character, text further right.
TEST(EncoderTest, EcmaExtrasOnlyWhereTheTerminalHasThem) {
  auto draw = [](Encoder* e, int page, std::string* out) {
    for (int r = 2; r <= 17; ++r) {
      e->MoveTo(r, 23, out);
      e->SetAttr(r % 2 == 0 ? 0x37 : 0x70, out);
      e->Repeat(' ', 48, out);
      e->MoveTo(r, 23, out);
      if (page == 0) {
        e->Text("A line that is long enough to need erasing, ok", out);
      } else {
        e->Text(r % 3 == 0 ? std::string(40, '=') : "Short.", out);
      }
      e->MoveTo(r, 75, out);
      e->Text(std::to_string(r + page), out);
    }
    e->MoveTo(1, 1, out);
  };
  std::size_t sizes[2] = {};
  for (bool extras : {false, true}) {
    Encoder e(TermKind::kAnsi);
    e.UseEcmaExtras(extras);
    std::string out;
    e.ClearScreen(&out);
    draw(&e, 0, &out);
    e.Flush(&out);
    out.clear();
    draw(&e, 1, &out);
    e.Flush(&out);
    ExpectShowsWanted(e);
    EXPECT_EQ(HasCsi(out, 'X'), extras) << out;
    EXPECT_EQ(HasCsi(out, 'b'), extras) << out;
    if (!extras) {
      EXPECT_FALSE(HasCsi(out, 'G')) << out;
    }
    sizes[extras] = out.size();
  }
  EXPECT_LT(sizes[1] * 2, sizes[0]);
  // An AVATAR encoder never takes them up.
  Encoder avatar(TermKind::kAvatar);
  avatar.UseEcmaExtras(true);
  EXPECT_FALSE(avatar.ecma_extras());
}

// AVATAR ^Y for any run of four or more, text included.
TEST(EncoderTest, AvatarRepeatsRunsOfText) {
  Encoder e(TermKind::kAvatar);
  std::string out;
  e.ClearScreen(&out);
  out.clear();
  e.MoveTo(3, 10, &out);
  e.Text(std::string(47, '=') + "ab" + "xxx", &out);
  e.Flush(&out);
  EXPECT_EQ(out, AvtGoto(3, 10) + AvtRepeat('=', 47) + "abxxx");
  ExpectShowsWanted(e);
}

// Some terminals take a form feed as a line feed: the first draw after it
// is an absolute move, even to the home position.
TEST(EncoderTest, AfterAFormFeedTheNextMoveIsAbsolute) {
  Encoder ansi(TermKind::kAnsi);
  std::string out;
  ansi.SetAttr(0x4E, &out);
  ansi.ClearScreen(&out);
  EXPECT_EQ(out, Sgr("0;1;33;41") + kFormFeed);  // clears in that colour
  out.clear();
  ansi.Text("top", &out);
  ansi.Flush(&out);
  EXPECT_EQ(out, kHome + "top");

  Encoder avt(TermKind::kAvatar);
  out.clear();
  avt.ClearScreen(&out);
  EXPECT_EQ(avt.state().attr, 0x03);  // AVT/0 ^L sets cyan on black
  avt.Flush(&out);  // nothing drawn: the cursor is still put home
  EXPECT_EQ(out, kFormFeed + AvtGoto(1, 1));
}

// What the frame holds goes out before a clear: a terminal that takes the
// form feed as a line feed shows it as the calls drawn one by one would.
TEST(EncoderTest, WhatWasDrawnBeforeAClearGoesFirst) {
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  e.MoveTo(20, 1, &out);
  e.Text("drawn first", &out);
  e.SetAttr(0x07, &out);
  e.ClearScreen(&out);
  const std::size_t text = out.find("drawn first");
  ASSERT_NE(text, std::string::npos) << out;
  EXPECT_LT(text, out.find('\f')) << out;
  EXPECT_EQ(test_support::RowText(e.wanted(), 19), "");
}

TEST(EncoderTest, BeforeTheFirstClearDrawingGoesOutAsAsked) {
  Encoder e(TermKind::kAnsi);
  std::string out;
  e.Text("\n\rPlayer not found!", &out);  // where the BBS left the cursor
  EXPECT_EQ(out, "\n\rPlayer not found!");
  e.SetAttr(0x0C, &out);
  e.MoveTo(3, 5, &out);
  e.Text("x", &out);
  EXPECT_EQ(out, "\n\rPlayer not found!" + Cup(3, 5) + Sgr("0;1;31") + "x");
}

// Control sequences in text go as they stand, after the frame, and leave
// colour and cursor unknown.
TEST(EncoderTest, TextWithControlSequencesGoesAsItStands) {
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  e.MoveTo(20, 5, &out);
  e.Text("ab\x1b[5Ccd", &out);
  EXPECT_EQ(out, Cup(20, 5) + "ab\x1b[5Ccd");  // already in the bar colour
  EXPECT_EQ(e.terminal(), (TermState{-1, -1, -1}));
  out.clear();
  e.MoveTo(20, 1, &out);
  e.Text("z", &out);
  e.Flush(&out);
  EXPECT_EQ(out, Csi("20H") + Sgr("0;1;47") + "z");
  ExpectShowsWanted(e);
}

// A sequence split over two calls goes out whole, not half in the frame.
TEST(EncoderTest, AControlSequenceSplitOverTwoCallsStaysOne) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    Encoder e = WithPage(kind, SamplePage());
    std::string out;
    e.MoveTo(20, 1, &out);
    const bool avatar = kind == TermKind::kAvatar;
    e.Text(avatar ? "\x16" : "\x1b[", &out);
    e.Text(avatar ? "\x01\x1e" : "1;33;44m", &out);
    e.Text("Z", &out);
    e.Flush(&out);
    EXPECT_EQ(e.wanted().At(19, 0), (Cell{'Z', 0x1E}));
    ExpectShowsWanted(e);
  }
}

// A screen file goes raw; the frame takes up what it drew, so text right
// after it needs no move or colour.
TEST(EncoderTest, ScreenFilesGoRawAndTheFrameTakesThemUp) {
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  e.SetAttr(0x1F, &out);
  e.MoveTo(22, 3, &out);
  e.Raw("\x1b[2;3H\x1b[1;33mHi", &out);
  EXPECT_EQ(out, Cup(22, 3) + Sgr("44") + "\x1b[2;3H\x1b[1;33mHi");
  EXPECT_EQ(test_support::TextAt(e.wanted(), 1, 2, 2), "Hi");
  out.clear();
  e.Text("!", &out);
  e.Flush(&out);
  EXPECT_EQ(out, "!");
}

// AVATAR's argument bytes are raw: a row of 24 (CAN) or a character CAN in
// them ends no code, so the byte after it starts none, and drawing after
// such a file goes out.
TEST(EncoderTest, AvatarArgumentsThatLookLikeCancelsAreArguments) {
  const char* const kCodes[] = {
      "\x16\x08\x18\x19",  // row 24, column 25 (^Y)
      "\x16\x08\x18\x1b",  // row 24, column 27 (ESC)
      "\x19\x18\x16",      // CAN 22 times
  };
  for (const char* code : kCodes) {
    Encoder e = WithPage(TermKind::kAvatar, SamplePage());
    std::string out;
    e.Raw(code, &out);
    EXPECT_FALSE(e.InSequence()) << testing::PrintToString(code);
    e.MoveTo(3, 3, &out);
    e.Text("x", &out);
    e.Flush(&out);
    EXPECT_EQ(e.shown().At(2, 2).ch, 'x') << testing::PrintToString(code);
    ExpectShowsWanted(e);
  }
}

// Text that would scroll goes as it stands, once what the frame holds is
// out: the screen model and the caller scroll together.
// A screen file that the model reads whole goes through the frame: only the
// difference, and nothing at all for a screen that shows it already; one
// cut short or drawn over part way (the kit's own drawing, a sysop's chat)
// leaves the kit's screen the caller's.
TEST(EncoderTest, ScreenFilesThroughTheFrameSendTheDifference) {
  // Row 3 drawn twice: the difference sends only the second.
  const std::string file =
      "\x1b[0m\x1b[2J\x1b[1;1H\x1b[1;33mTitle\x1b[3;1H" +
      std::string(60, '-') + "\x1b[3;1H\x1b[7m" + std::string(60, '=') +
      "\x1b[27m\x1b[5;10Hend";
  auto send = [](Encoder* e, const std::string& bytes, std::size_t cut,
                 std::string* out) {
    std::string plan;
    e->BeginFile(bytes, /*may_frame=*/true, out, &plan);
    std::size_t n = std::min(cut, plan.size());
    e->SentFile(std::string_view(plan).substr(0, n));
    while (e->InSequence() && n < plan.size()) {  // never cut inside one
      e->SentFile(std::string_view(plan).substr(n++, 1));
    }
    out->append(plan, 0, n);
    return plan.size();
  };
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    Encoder e(kind);
    std::string out;
    e.ClearScreen(&out);
    EXPECT_LT(send(&e, file, SIZE_MAX, &out), file.size());  // the frame
    e.EndFile();
    std::string again;
    EXPECT_EQ(send(&e, file, SIZE_MAX, &again), 0u);  // already shown
    e.EndFile();
    // Cut short after a few bytes, then drawn over before it ends.
    e.ClearScreen(&out);
    send(&e, file, 9, &out);
    e.MoveTo(10, 1, &out);
    EXPECT_FALSE(e.InFile());
    e.Text("chat", &out);
    e.Flush(&out);
    ScreenModel caller;
    caller.SetAvatar(kind == TermKind::kAvatar);
    caller.Feed(out);
    EXPECT_EQ(RowText(caller, 9), "chat");
    for (int r = 0; r < kScreenRows; ++r) {
      EXPECT_EQ(RowText(caller, r), RowText(e.wanted(), r)) << r;
      for (int c = 0; c < kScreenCols; ++c) {
        ASSERT_EQ(caller.At(r, c), e.wanted().At(r, c)) << r << "," << c;
      }
    }
    EXPECT_EQ(caller.cursor_row(), e.wanted().cursor_row());
    EXPECT_EQ(caller.cursor_col(), e.wanted().cursor_col());
  }
}

TEST(EncoderTest, ScrollingTextGoesAsItStands) {
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  e.MoveTo(25, 1, &out);
  e.Text("last\r\nnext", &out);
  EXPECT_EQ(out, Csi("25H") + "last\r\nnext");
  EXPECT_EQ(test_support::RowText(e.shown(), 23), "last");
  EXPECT_EQ(test_support::RowText(e.wanted(), 24), "next");
}

TEST(EncoderTest, PlainSendsTextOnly) {
  Encoder e(TermKind::kPlain);
  std::string out;
  e.SetAttr(0x1E, &out);
  e.MoveTo(5, 5, &out);
  e.Repeat(' ', 2, &out);
  e.Text("hi", &out);
  EXPECT_EQ(e.state().col, 5);  // sysop chat wraps and erases by it
  e.ClearScreen(&out);
  e.Raw("\x1b[0m", &out);
  e.Flush(&out);
  EXPECT_EQ(out, "  hi\f\x1b[0m");
}

// After the caller's screen was taken over every cell is written again;
// blank ends of lines are erased.
TEST(EncoderTest, DistrustedCellsAreAllSentAgain) {
  Encoder e = WithPage(TermKind::kAnsi, SamplePage());
  std::string out;
  e.DistrustCells();
  e.Flush(&out);
  EXPECT_NE(out.find("Captain Vela Morrow"), std::string::npos);
  EXPECT_NE(out.find(kEraseLine), std::string::npos);
  ExpectShowsWanted(e);
  out.clear();
  e.Flush(&out);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace kit
