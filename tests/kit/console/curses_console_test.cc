// The curses console on a real (pseudo-)terminal, read back through libvterm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/console/console.h"
#include "od_kit.h"
#include "tests/kit/console/pty_console.h"

namespace kit {
namespace {

using test_support::PtyConsole;
using test_support::PtyOptions;

// SGR sequences, named for what they set (PC attribute in brackets).
constexpr std::string_view kYellowOnBlue = "\x1b[0;1;33;44m";  // 0x1E
// Each sequence starts with 0, a full reset, so nothing carries over: without it the bold of the
// yellow would turn this 0x04 into 0x0C. SGR and the PC number colours differently: SGR 33 is PC
// 6, bold adds 8 and SGR 44 is PC 1 in the high nibble, which makes 0x1E.
constexpr std::string_view kRed = "\x1b[0;31m";                // 0x04
constexpr std::string_view kBrightRed = "\x1b[0;1;31m";        // 0x0C
constexpr std::string_view kBlinkGreen = "\x1b[0;5;32m";       // 0x82
constexpr std::string_view kGrey = "\x1b[0m";                  // 0x07

// Builds the three bytes that stand for one key in the reply to kCmdKeys: kind, code, action.
// Expected strings are joined from these, so a length divided by 3 is a count of keys.
std::string Key(ConsoleKey::Kind kind, std::uint8_t code,
                SysopAction action = SysopAction::kNone) {
  // The braces make a string of exactly three chars, so a zero code or action stays in it as data
  // and does not end it.
  return {static_cast<char>(kind), static_cast<char>(code),
          static_cast<char>(action)};
}
std::string Char(std::uint8_t c) { return Key(ConsoleKey::Kind::kChar, c); }
std::string Ext(std::uint8_t scan) {
  return Key(ConsoleKey::Kind::kExtended, scan);
}
std::string Sysop(SysopAction a) { return Key(ConsoleKey::Kind::kSysop, 0, a); }

// A null `term` stands for TERM not being set at all, which the console reports differently from
// an unknown type.
PtyOptions Terminal(int cols, int rows, const char* term = "xterm-256color",
                    bool controlling_tty = true) {
  PtyOptions o;
  o.cols = cols;
  o.rows = rows;
  o.term = term;
  o.controlling_tty = controlling_tty;
  return o;
}

PtyOptions NoColor() {
  PtyOptions o;
  o.env = {{"NO_COLOR", "1"}};
  return o;
}

// Starts the child and opens the console in it.
void Open(PtyConsole& pty) {
  // ASSERT macros return from the function they stand in, so this helper has to return void.
  ASSERT_TRUE(pty.started());
  bool ok = false;
  // The reply to kCmdOpen is the console's error text; an empty one means it opened.
  ASSERT_EQ(pty.Call(test_support::kCmdOpen, {}, &ok), "");
  ASSERT_TRUE(ok);
}

TEST(CursesConsoleTest, RefusesTerminalsItCannotUseWithoutDrawing) {
  const struct {
    const char* name;
    PtyOptions options;
    std::string want;  // the message, or its start
  } cases[] = {
      {"too small", Terminal(60, 20),
       "The local console needs a terminal of at least 80x25; this one is "
       "60x20."},
      {"one row short", Terminal(80, 24),
       "The local console needs a terminal of at least 80x25; this one is "
       "80x24."},
      {"dumb", Terminal(80, 25, "dumb"),
       "No local console: the terminal type is \"dumb\"."},
      {"TERM unset", Terminal(80, 25, nullptr),
       "No local console: TERM is not set."},
      {"unknown type", Terminal(80, 25, "no-such-terminal-zbx"),
       "No local console: the terminal type \"no-such-terminal-zbx\" is "
       "unknown."},
      {"no controlling terminal", Terminal(80, 25, "xterm-256color", false),
       "No local console: the door has no terminal of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyConsole pty(c.options);
    ASSERT_TRUE(pty.started());
    const std::string err = pty.Call(test_support::kCmdOpen);
    // Compares only as much as `want` holds, so a case may give just the start of a longer
    // message, as the last one does.
    EXPECT_EQ(err.substr(0, c.want.size()), c.want);
    EXPECT_EQ(pty.bytes_seen(), 0u) << "drew on a terminal it refused";
  }
}

// One small CP437 picture on three kinds of terminal: glyphs always as
// Unicode; colours as 16, as 8 plus bold, or none at all.
TEST(CursesConsoleTest, DrawsCp437GlyphsInPcColours) {
  // Positions in escape sequences count from 1 and the pty helpers count from 0: 2;3 here is row
  // 1, column 2 below.
  const std::string picture =
      "\x1b[2;3H" + std::string(kYellowOnBlue) + "A\xdb\xb0\xb1\xb2" +
      std::string(kRed) + "\xc9\xcd\xbb" + std::string(kBrightRed) +
      "\xfe\x9b" + std::string(kBlinkGreen) + "B" + std::string(kGrey) + "grey";
  // One char32_t per cell, so size() is also the width on screen: 15 cells, columns 2 to 16.
  const std::u32string glyphs =
      U"A\u2588\u2591\u2592\u2593\u2554\u2550\u2557"
      U"\u25A0\u00A2Bgrey";
  // Colour numbers are the terminal's, not the PC's: 11 is yellow 3 plus 8 for bright. With 8
  // colours the brightness moves into bold. With NO_COLOR, -1 means no colour was set; bold then
  // stands for bright and reverse for the blue background.
  struct Colour {
    int fg, bg;
    bool bold, reverse;
  };
  const struct {
    const char* name;
    PtyOptions options;
    Colour yellow_on_blue, red, bright_red, grey;
  } cases[] = {
      {"16 colours",
       Terminal(80, 25, "xterm-256color"),
       {11, 4, false, false},
       {1, 0, false, false},
       {9, 0, false, false},
       {7, 0, false, false}},
      {"8 colours",
       Terminal(80, 25, "xterm"),
       {3, 4, true, false},
       {1, 0, false, false},
       {1, 0, true, false},
       {7, 0, false, false}},  // pair 0, declared grey on black
      {"NO_COLOR",
       NoColor(),
       {-1, -1, true, true},
       {-1, -1, false, false},
       {-1, -1, true, false},
       {-1, -1, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyConsole pty(c.options);
    Open(pty);
    pty.Call(test_support::kCmdFeed, picture);
    pty.Call(test_support::kCmdRender);

    EXPECT_EQ(pty.Text(1, 2, static_cast<int>(glyphs.size())), glyphs);
    EXPECT_EQ(pty.Text(0, 0, 80), std::u32string(80, U' '));
    const auto expect_colour = [&](int col, const Colour& want) {
      const auto cell = pty.CellAt(1, col);
      EXPECT_EQ(PtyConsole::Fg(cell), want.fg) << "column " << col;
      EXPECT_EQ(PtyConsole::Bg(cell), want.bg) << "column " << col;
      EXPECT_EQ(cell.bold, want.bold) << "column " << col;
      EXPECT_EQ(cell.reverse, want.reverse) << "column " << col;
    };
    // The columns follow the picture: 2-6 yellow on blue, 7-9 red, 10-11 bright red, 12 the
    // blinking B, 13-16 the word "grey". One cell is enough for the later runs, and the cursor
    // must end just past them, at 17.
    for (int col = 2; col <= 6; ++col) expect_colour(col, c.yellow_on_blue);
    expect_colour(7, c.red);
    expect_colour(10, c.bright_red);
    expect_colour(14, c.grey);
    EXPECT_TRUE(pty.CellAt(1, 12).blink);
    EXPECT_FALSE(pty.CellAt(1, 14).blink);
    EXPECT_EQ(pty.Cursor().row, 1);
    EXPECT_EQ(pty.Cursor().col, 17);
  }
}

TEST(CursesConsoleTest, RedrawsOnlyWhatChanged) {
  PtyConsole pty({});
  Open(pty);
  // Fills 22 rows, 1760 cells, so that a needless redraw would show clearly in the byte count.
  pty.Call(test_support::kCmdFeed,
           "\x1b[2J" + std::string(kYellowOnBlue) +
               std::string(std::size_t{80} * 22, '\xb1'));
  pty.Call(test_support::kCmdRender);
  // bytes_seen() is a running total, so the checks below compare against this mark.
  const std::size_t full = pty.bytes_seen();

  pty.Call(test_support::kCmdRender);
  EXPECT_EQ(pty.bytes_seen(), full) << "an unchanged frame was sent again";

  pty.Call(test_support::kCmdFeed, "\x1b[10;40HZ");
  pty.Call(test_support::kCmdRender);
  EXPECT_EQ(pty.GlyphAt(9, 39), U'Z');
  // The neighbour still has its shade from the first render, so the small update left the old
  // picture in place.
  EXPECT_EQ(pty.GlyphAt(9, 38), U'\u2592');
  // 64 bytes leave room for a cursor move, a colour change and the letter, but not for one 80-cell
  // row.
  EXPECT_LT(pty.bytes_seen() - full, 64u) << "one cell cost a redraw";
}

TEST(CursesConsoleTest, StatusRowsCoverTheBottomWhileShown) {
  PtyConsole pty({});
  Open(pty);
  pty.Call(test_support::kCmdFeed,
           "\x1b[24;1Hcaller row 24\x1b[25;1Hcaller row 25");
  pty.Call(test_support::kCmdStatus, "1");
  // The status rows take the last two of the 25, indexes 23 and 24, which leaves 22 as the lowest
  // row for the cursor.
  pty.Call(test_support::kCmdRender);
  EXPECT_EQ(pty.Ascii(23, 1, 13), "Sysop Watcher");
  EXPECT_EQ(pty.Ascii(24, 18, 17), "Time left: 17 min");
  EXPECT_EQ(PtyConsole::Bg(pty.CellAt(24, 0)), 7);  // the grey bar
  // The model's cursor sits on row 25, under the status rows: keep it above.
  EXPECT_EQ(pty.Cursor().row, 22);

  // Nothing is fed again before the check, so the caller's two rows must have been kept while they
  // were covered.
  pty.Call(test_support::kCmdStatus, "0");
  pty.Call(test_support::kCmdRender);
  EXPECT_EQ(pty.Ascii(23, 0, 13), "caller row 24");
  EXPECT_EQ(pty.Ascii(24, 0, 13), "caller row 25");
  EXPECT_EQ(pty.Cursor().row, 24);
}

TEST(CursesConsoleTest, KeysBecomeCharactersExtendedKeysAndSysopActions) {
  PtyConsole pty({});
  Open(pty);
  // What xterm sends (in keypad-transmit mode, with Alt as an ESC prefix).
  const struct {
    // A \x escape takes in every hex digit that follows it, so "d" and "c" need a literal of their
    // own; letters such as "h" do not.
    std::string_view typed;
    std::string want;
  } cases[] = {
      {"x", Char('x')},
      {"\x1bh", Sysop(SysopAction::kHangUp)},
      {"\x1bL", Sysop(SysopAction::kLockOut)},
      {"\x1b"
       "d",
       Sysop(SysopAction::kDropToBbs)},
      {"\x1b"
       "c",
       Sysop(SysopAction::kChat)},
      {"\x1bj", Sysop(SysopAction::kShell)},
      {"\x1bk", Sysop(SysopAction::kKeyHelp)},
      {"\x1bs", Sysop(SysopAction::kToggleStatus)},
      {"\x1b[1;3A", Sysop(SysopAction::kMoreTime)},
      {"\x1b[1;3B", Sysop(SysopAction::kLessTime)},
      {"\x1b+", Sysop(SysopAction::kMoreTime)},
      {"\x1b-", Sysop(SysopAction::kLessTime)},
      {"\x1bu", Sysop(SysopAction::kMoreTime)},
      {"\x1bn", Sysop(SysopAction::kLessTime)},
      {"\x1bOA", Ext(OD_KEY_UP)},
      {"\x1bOD", Ext(OD_KEY_LEFT)},
      {"\x1bOH", Ext(OD_KEY_HOME)},
      {"\x1b[5~", Ext(OD_KEY_PGUP)},
      {"\x1b[3~", Ext(OD_KEY_DELETE)},
      {"\x1bOP", Ext(OD_KEY_F1)},
      {"\x1b[21~", Ext(OD_KEY_F10)},
      {"\x7f", Char(8)},
      {"\r", Char(13)},
      {"\x03", Char(3)},
      {"\xc3\xa9", Char(0x82)},         // e acute, CP437 0x82
      {"\xe2\x98\xba", ""},             // a glyph no key can type: dropped
      {"\x1bx", Char(27) + Char('x')},  // Alt+unbound: both go on
      {"\x1b", Char(27)},               // a lone ESC, after the escape delay
  };
  // All cases are typed in one burst, so each sequence must also end in the right place. The lone
  // ESC has to stay last: with more input behind it, it would read as an Alt prefix.
  std::string typed, want;
  for (const auto& c : cases) {
    typed += c.typed;
    want += c.want;
  }
  // The dropped glyph adds nothing to `want`, so it is not in the count; if it did produce a key,
  // the keys after it would be out of step.
  pty.Type(typed);
  const std::string got =
      pty.Call(test_support::kCmdKeys, std::to_string(want.size() / 3));
  // Must stop here on a short reply: substr() below throws when `at` is past the end.
  ASSERT_EQ(got.size(), want.size());
  // Report the first difference by case.
  std::size_t at = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(got.substr(at, c.want.size()), c.want)
        << "typed \"" << test_support::PrintableBytes(c.typed) << "\"";
    at += c.want.size();
  }
}

TEST(CursesConsoleTest, TooSmallShowsNoticeUntilItGrowsAgain) {
  PtyConsole pty({});
  Open(pty);
  pty.Call(test_support::kCmdFeed, "\x1b[1;1HHELLO");
  pty.Call(test_support::kCmdRender);

  pty.Resize(60, 20);
  // Asks for no keys, yet this is where the console must notice the new size: the notice is
  // checked with no render in between.
  pty.Call(test_support::kCmdKeys, "0");
  EXPECT_EQ(pty.Ascii(0, 0, 35), "Console needs 80x25; this is 60x20.");
  EXPECT_EQ(pty.Ascii(1, 0, 60), std::string(60, ' '));

  const std::size_t before = pty.bytes_seen();
  // The model still takes this in while nothing may be drawn; the X turns up after the terminal
  // has grown.
  pty.Call(test_support::kCmdFeed, "X");
  pty.Call(test_support::kCmdRender);
  EXPECT_EQ(pty.bytes_seen(), before) << "drew into a too-small terminal";

  pty.Resize(100, 30);
  pty.Call(test_support::kCmdKeys, "0");
  // Comes back whole from the model, again without a render command.
  EXPECT_EQ(pty.Ascii(0, 0, 10), "HELLOX    ");
  EXPECT_EQ(pty.Cursor().row, 0);
  EXPECT_EQ(pty.Cursor().col, 6);
}

TEST(CursesConsoleTest, NamePromptEditsTheFieldAndRestoresWhatItCovered) {
  PtyConsole pty({});
  Open(pty);
  // Fills rows 8 and 14, which the window will cover with its top border and its input line, so
  // that the restore can be checked at the end.
  const std::string under(80, 'u');
  pty.Call(test_support::kCmdFeed,
           "\x1b[8;1H" + under + "\x1b[14;1H" + under + "\x1b[20;5H");
  pty.Call(test_support::kCmdRender);

  // Sent without waiting, since the prompt replies only once it ends; Answer() collects the reply
  // later.
  pty.Send(test_support::kCmdPrompt, "Sysop");
  // Drawn top to bottom, then the cursor goes to the field.
  ASSERT_TRUE(pty.WaitFor([&] {
    // The corner at 14,69 is the last piece of the window; column 27 is the field's start, 22,
    // plus the five letters of "Sysop".
    return pty.GlyphAt(14, 69) == U'\u2518' && pty.Cursor().row == 13 &&
           pty.Cursor().col == 27;
  }));
  EXPECT_EQ(pty.Ascii(13, 11, 10), "Your name:");
  // Centred in the top border: 14 border cells either side.
  EXPECT_EQ(pty.Ascii(7, 24, 31), " Zembrayl 32 bit IGM - Profile ");
  // The window spans columns 9 to 69. Of the 59 cells between its corners the title takes 31,
  // which leaves 28, or 14 a side: columns 23 and 55 are the border cells next to the title.
  EXPECT_EQ(pty.GlyphAt(7, 23), U'\u2500');
  EXPECT_EQ(pty.GlyphAt(7, 55), U'\u2500');
  EXPECT_EQ(pty.Text(13, 22, 7), U"Sysop\u2592\u2592");
  EXPECT_EQ(pty.Ascii(13, 0, 9), std::string(9, 'u'));  // left of the window
  const auto inside = pty.CellAt(13, 22);
  EXPECT_EQ(PtyConsole::Fg(inside), 12);  // bright blue
  EXPECT_EQ(PtyConsole::Bg(inside), 4);   // on blue
  EXPECT_EQ(pty.Cursor().row, 13);
  EXPECT_EQ(pty.Cursor().col, 27);

  // The first letter typed replaces the whole suggested name instead of adding to it. DEL then
  // takes the "y" away, so the cursor ends at 22 + 4 = 26.
  pty.Type(
      "\x1bh"
      "Bobby\x7f");  // a sysop key changes nothing here
  ASSERT_TRUE(pty.WaitFor(
      [&] { return pty.Cursor().row == 13 && pty.Cursor().col == 26; }));
  EXPECT_EQ(pty.Text(13, 22, 5), U"Bobb\u2592");
  pty.Type("\r");
  bool ok = false;
  EXPECT_EQ(pty.Answer(&ok), "Bobb");
  EXPECT_TRUE(ok);
  EXPECT_EQ(pty.Ascii(7, 0, 80), under);
  EXPECT_EQ(pty.Ascii(13, 0, 80), under);
  EXPECT_EQ(pty.Cursor().row, 0);
  EXPECT_EQ(pty.Cursor().col, 0);
}

// A terminal that goes away must neither hold the prompt forever nor make
// every later wait return at once.
TEST(CursesConsoleTest, HangUpEndsThePromptAndClosesThePollHandle) {
  PtyConsole pty({});
  Open(pty);
  // Checked first, so that "closed" at the end can only come from the hang-up.
  EXPECT_EQ(pty.Call(test_support::kCmdPollFd), "open");
  pty.Send(test_support::kCmdPrompt, "Sysop");
  // The prompt has to be up before the line drops, or the test would not cover a prompt that is
  // already waiting.
  ASSERT_TRUE(pty.WaitFor([&] { return pty.GlyphAt(14, 69) == U'\u2518'; }));
  pty.HangUp();
  bool ok = false;
  // Losing the terminal counts as accepting the suggested name, not as a failure.
  EXPECT_EQ(pty.Answer(&ok), "Sysop");
  EXPECT_TRUE(ok);
  EXPECT_EQ(pty.Call(test_support::kCmdPollFd), "closed");
}

// However the console ends, the terminal goes back to the modes and the
// screen it had.
TEST(CursesConsoleTest, CloseAndRestoreGiveTheTerminalBack) {
  for (char ending : {test_support::kCmdClose, test_support::kCmdRestore}) {
    SCOPED_TRACE(ending);
    PtyConsole pty({});
    pty.Preload("shell prompt$ ");
    const termios before = pty.Modes();
    // Makes sure the terminal starts in line mode; otherwise the comparison after the ending would
    // prove little.
    ASSERT_TRUE(before.c_lflag & ICANON);
    Open(pty);
    pty.Call(test_support::kCmdFeed, "door screen");
    pty.Call(test_support::kCmdRender);
    EXPECT_EQ(pty.Ascii(0, 0, 11), "door screen");
    const termios open = pty.Modes();
    // All three must be off: keys arrive one at a time, are not echoed, and Ctrl-C comes in as
    // character 3 instead of raising a signal.
    EXPECT_FALSE(open.c_lflag & (ICANON | ECHO | ISIG));

    pty.Call(ending);
    const termios after = pty.Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(pty.Ascii(0, 0, 14), "shell prompt$ ");  // alternate screen left

    // Nothing draws on it any more, and whatever ending comes second does
    // nothing.
    const std::size_t seen = pty.bytes_seen();
    pty.Call(test_support::kCmdFeed, "more");
    pty.Call(test_support::kCmdRender);
    pty.Call(test_support::kCmdStatus, "1");
    pty.Call(test_support::kCmdRender);
    EXPECT_EQ(pty.Call(test_support::kCmdPollFd), "closed");
    // Runs the ending that was not used the first time, so both orders are covered by the loop.
    pty.Call(ending == test_support::kCmdClose ? test_support::kCmdRestore
                                               : test_support::kCmdClose);
    EXPECT_EQ(pty.bytes_seen(), seen);
  }
}

TEST(CursesConsoleTest, SuspendHandsTheTerminalOverAndResumeRedraws) {
  PtyConsole pty({});
  Open(pty);
  pty.Call(test_support::kCmdFeed, "door screen");
  pty.Call(test_support::kCmdRender);

  pty.Call(test_support::kCmdSuspend);
  EXPECT_TRUE(pty.Modes().c_lflag & ICANON);
  // Written to the terminal behind the console's back. The door's frame has not changed, so an
  // update that sends only differences would leave the shell's text standing: resume has to
  // repaint everything.
  pty.Preload("\x1b[2J$ exit");  // the shell scribbles over the screen
  pty.Call(test_support::kCmdResume);
  EXPECT_FALSE(pty.Modes().c_lflag & ICANON);
  EXPECT_EQ(pty.Ascii(0, 0, 11), "door screen");
}

}  // namespace
}  // namespace kit
