// The kit end to end: the door binary on a socket with the sysop's console
// on a pseudo-terminal, and the start-up errors a sysop can meet.
#include <gtest/gtest.h>

#include <string>

#include "kit/screen/cp437.h"
#include "kit/screen/screen_model.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;

constexpr char kRight[] = "\x1b[C";

// A remote caller "Bob" on a socket, with the sysop console on a pty.
DoorOptions RemoteWithConsole(std::vector<std::string> extra = {}) {
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.pty = true;
  options.args = {"-B", "38400", "-P", "1", "-USERNAME", "Bob", "Caller"};
  options.args.insert(options.args.end(), extra.begin(), extra.end());
  return options;
}

void WriteGame(DoorProcess& door) {
  std::string roster = test_support::PlayerRecord("Red Comet", "Bob Caller") +
                       test_support::PlayerRecord("Sysop One", "Sysop");
  ASSERT_TRUE(door.WriteFile("player.lst", roster));
  ASSERT_TRUE(door.WriteFile(
      "profile.lst",
      test_support::ProfileBytes(
          {test_support::MakeProfile("Red Comet", {"`bright cyan`Fast ship",
                                                   std::string(48, 'x')}),
           test_support::MakeProfile("Nova", {"Hello there"})})));
  ASSERT_TRUE(door.CopyScreenFiles());
}

// The console mirrors rows 1-23 of the caller's screen while the status line
// takes rows 24-25; compare glyphs and colours cell by cell.
bool MirrorMatches(const test_support::VtermScreen& caller,
                   const test_support::ConsoleScreen& console,
                   std::string* diff) {
  static const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int r = 0; r < 23; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      const kit::Cell want = caller.At(r, c);
      const test_support::ConsoleCell got = console.CellAt(r, c);
      std::string glyph;
      const char32_t u = kit::Cp437ToUnicode(want.ch);
      // UTF-8 of the expected glyph.
      if (u < 0x80) {
        glyph = static_cast<char>(u);
      } else if (u < 0x800) {
        glyph = {static_cast<char>(0xC0 | (u >> 6)),
                 static_cast<char>(0x80 | (u & 0x3F))};
      } else {
        glyph = {static_cast<char>(0xE0 | (u >> 12)),
                 static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (u & 0x3F))};
      }
      const std::string got_text = got.text.empty() ? " " : got.text;
      const bool blank = want.ch == ' ';
      const int fg = kPcToAnsi[want.attr & 7] + (want.attr & 8);
      const int bg = kPcToAnsi[(want.attr >> 4) & 7];
      const bool colour_ok = (blank || got.fg.index == fg ||
                              (got.fg.index == -1 && fg == 7)) &&
                             (got.bg.index == bg ||
                              (got.bg.index == -1 && bg == 0));
      if (got_text != glyph || !colour_ok) {
        *diff = "row " + std::to_string(r + 1) + " col " +
                std::to_string(c + 1) + ": caller '" + glyph + "' attr " +
                std::to_string(want.attr) + ", console '" + got_text +
                "' fg " + std::to_string(got.fg.index) + " bg " +
                std::to_string(got.bg.index);
        return false;
      }
    }
  }
  return true;
}

TEST(KitEndToEnd, ConsoleMirrorsWhatTheCallerSees) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.Start(RemoteWithConsole())) << door.error();
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send("x"));  // ends the splash
  ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000));
  ASSERT_TRUE(door.Send("x"));  // past the title screen
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  // Page to a stored profile with colour markup and a full-width line.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(door.Send(kRight));
  door.WaitQuiet(300);
  test_support::VtermScreen caller;
  caller.Feed(door.output());
  ASSERT_EQ(test_support::TextAt(caller, 0, 26, 9), "Red Comet");
  ASSERT_EQ(test_support::TextAt(caller, 2, 22, 48), std::string(48, 'x'));
  ASSERT_TRUE(door.ConsoleShows("Bob Caller", 3000));
  door.ReadFor(300);
  std::string diff;
  EXPECT_TRUE(MirrorMatches(caller, door.console_screen(), &diff)) << diff;
  door.Send("q");
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

// Walks a caller from the splash to the stored profile "Red Comet".
void WalkToRedComet(DoorProcess& door) {
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send("x"));  // ends the splash
  ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000));
  ASSERT_TRUE(door.Send("x"));  // past the title screen
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(door.Send(kRight));
  ASSERT_TRUE(door.ReadUntil("Red Comet", 5000));
  door.ReadFor(400);
}

// A caller on a UTF-8 terminal (-UTF8) gets the screen a CP437 caller gets,
// glyph for glyph once the UTF-8 is decoded; the sysop's mirror, made from
// the CP437 model, matches it too.
TEST(KitEndToEnd, Utf8CallerSeesWhatACp437CallerSees) {
  DoorProcess utf8_door, cp437_door;
  WriteGame(utf8_door);
  WriteGame(cp437_door);
  ASSERT_TRUE(utf8_door.Start(RemoteWithConsole({"-UTF8"})))
      << utf8_door.error();
  ASSERT_TRUE(cp437_door.Start(RemoteWithConsole())) << cp437_door.error();
  WalkToRedComet(utf8_door);
  WalkToRedComet(cp437_door);

  test_support::VtermScreen utf8(test_support::VtermScreen::Charset::kUtf8);
  utf8.Feed(utf8_door.output());
  test_support::VtermScreen cp437;
  cp437.Feed(cp437_door.output());
  int art = 0;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      ASSERT_EQ(utf8.At(r, c), cp437.At(r, c)) << "row " << r << " col " << c;
      if (cp437.At(r, c).ch >= 0x80) ++art;
    }
  }
  EXPECT_GT(art, 50) << "the screen shows little CP437 art";
  // Form feed is no clear on a UTF-8 terminal.
  EXPECT_EQ(utf8_door.output().find('\f'), std::string::npos);
  EXPECT_NE(utf8_door.output().find("\x1b[2J\x1b[H"), std::string::npos);
  ASSERT_TRUE(utf8_door.ConsoleShows("Bob Caller", 3000));
  utf8_door.ReadFor(300);
  std::string diff;
  EXPECT_TRUE(MirrorMatches(utf8, utf8_door.console_screen(), &diff)) << diff;
  for (DoorProcess* door : {&utf8_door, &cp437_door}) {
    door->Send("q");
    EXPECT_TRUE(door->WaitExit(5000).Exited(0));
  }
}

// CharacterSet AUTO: the probe (a two-byte character, a device-attributes
// and a cursor position request) is answered by the caller's terminal; one
// column moved means UTF-8. Keys typed meanwhile are kept, and the probe
// leaves nothing shown.
TEST(KitEndToEnd, AutoCharacterSetAsksTheCallersTerminal) {
  const std::string kProbe = "\r\xC3\xA9\x1b[c\x1b[6n";
  const struct {
    const char* name;
    const char* reply;
    bool utf8;
  } cases[] = {
      {"UTF-8 terminal", "\x1b[1;2R", true},
      {"CP437 terminal", "\x1b[1;3R", false},
      {"no answer", "", false},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    WriteGame(door);
    ASSERT_TRUE(door.WriteFile("door.cfg", "CharacterSet AUTO\r\n"));
    ASSERT_TRUE(door.Start(RemoteWithConsole())) << door.error();
    ASSERT_TRUE(door.ReadUntil(kProbe, 5000)) << c.name;
    // "x" ends the splash only if it survives the probe.
    ASSERT_TRUE(door.Send(std::string("x") + c.reply));
    ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000)) << c.name;
    const std::string& got = door.output();
    const std::size_t probe = got.find(kProbe);
    const std::size_t cleanup = got.find("\r  \r", probe);
    ASSERT_NE(cleanup, std::string::npos) << c.name;
    test_support::VtermScreen shown(
        c.utf8 ? test_support::VtermScreen::Charset::kUtf8
               : test_support::VtermScreen::Charset::kCp437);
    shown.Feed(got.substr(probe, cleanup + 4 - probe));
    EXPECT_EQ(test_support::RowText(shown, 0), "") << c.name;
    EXPECT_EQ(got.find('\f', cleanup) == std::string::npos, c.utf8) << c.name;
    EXPECT_EQ(got.find("\xE2\x96", cleanup) != std::string::npos, c.utf8)
        << c.name;
    door.Send("xq");
  }
}

// Whether `bytes` hold a CSI sequence with final byte `final`.
bool HasCsi(const std::string& bytes, char final) {
  for (std::size_t i = bytes.find("\x1b["); i != std::string::npos;
       i = bytes.find("\x1b[", i + 1)) {
    std::size_t j = i + 2;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') ||
                                bytes[j] == ';')) {
      ++j;
    }
    if (j < bytes.size() && bytes[j] == final) return true;
  }
  return false;
}

// ECH, CHA and REP reach only a terminal known to have them: one that
// answers the device-attributes request as SyncTERM or the xterm family
// (VT220 class and up) do, or any with ExtendedCodes YES. No answer, an
// ANSI.SYS-level or VT100-class one or ExtendedCodes NO: never, and with
// NO the request is not even sent.
TEST(KitEndToEnd, ExtendedCodesOnlyForATerminalThatHasThem) {
  const struct {
    const char* name;
    const char* cfg;
    const char* reply;
    bool asked;
    bool extras;
  } cases[] = {
      {"SyncTERM", "CharacterSet AUTO", "\x1b[=67;84;101;114;109;1;318c\x1b[1;3R",
       true, true},
      {"xterm", "CharacterSet AUTO", "\x1b[?64;1;2;22c\x1b[1;2R", true, true},
      // VT100-class answers: tmux repeats only ASCII with REP, GNU screen
      // and the Linux console have no REP at all.
      {"tmux, screen", "CharacterSet AUTO", "\x1b[?1;2c\x1b[1;2R", true, false},
      {"Linux console", "CharacterSet AUTO", "\x1b[?6c\x1b[1;3R", true, false},
      {"ANSI.SYS level", "CharacterSet AUTO", "\x1b[1;3R", true, false},
      {"another answer", "CharacterSet AUTO", "\x1b[0c\x1b[1;3R", true, false},
      {"no answer", "CharacterSet AUTO", "", true, false},
      {"not asked", "", "", false, false},
      {"SyncTERM, but NO", "CharacterSet AUTO\r\nExtendedCodes No",
       "\x1b[=67;84;101;114;109;1;318c\x1b[1;3R", false, false},
      {"YES", "ExtendedCodes Yes", "", false, true},
      {"AUTO alone", "ExtendedCodes Auto", "\x1b[=67;84;101;114;109;1;318c\x1b[1;1R",
       true, true},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    WriteGame(door);
    ASSERT_TRUE(door.WriteFile("door.cfg", std::string(c.cfg) + "\r\n"));
    ASSERT_TRUE(door.Start(RemoteWithConsole())) << door.error();
    if (c.asked) {
      ASSERT_TRUE(door.ReadUntil("\x1b[c\x1b[6n", 5000)) << c.name;
      ASSERT_TRUE(door.Send(c.reply));
    }
    // Keys from before the first screen are dropped: the splash first.
    const std::size_t before = door.output().size();
    ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > before + 200; },
                             5000))
        << c.name;
    ASSERT_TRUE(door.Send("x"));
    ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000)) << c.name;
    ASSERT_TRUE(door.Send("x"));
    ASSERT_TRUE(door.ReadUntil("Default Dude", 5000)) << c.name;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(door.Send(kRight));
    door.WaitQuiet(300);
    const std::string& bytes = door.output();
    EXPECT_EQ(bytes.find("\x1b[c") != std::string::npos, c.asked) << c.name;
    const bool extras = HasCsi(bytes, 'X') || HasCsi(bytes, 'b') ||
                        HasCsi(bytes, 'G');
    EXPECT_EQ(extras, c.extras) << c.name;
    door.Send("q");
    EXPECT_TRUE(door.WaitExit(5000).Exited(0)) << c.name;
  }
}

// A terminal that answers after the wait is taken as CP437, and its late
// answer is no key: the splash goes on until a real one.
TEST(KitEndToEnd, LateProbeAnswerIsNoKey) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile("door.cfg", "CharacterSet AUTO\r\n"));
  ASSERT_TRUE(door.Start(RemoteWithConsole())) << door.error();
  ASSERT_TRUE(door.ReadUntil("\x1b[6n", 5000));
  ASSERT_TRUE(door.ReadUntil("\r  \r", 3000));  // the wait is over
  ASSERT_TRUE(door.Send("\x1b[1;2R"));
  door.ReadFor(600);
  EXPECT_EQ(door.output().find("press any key to enter"), std::string::npos);
  EXPECT_NE(door.output().find('\f'), std::string::npos);  // CP437
  ASSERT_TRUE(door.Send("x"));
  EXPECT_TRUE(door.ReadUntil("press any key to enter", 5000));
  door.Send("xq");
}

// A caller whose terminal speaks AVATAR (DOOR32.SYS emulation 2) gets
// AVATAR codes, and they build the same profile screen.
TEST(KitEndToEnd, AvatarCallerGetsAvatarCodes) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile(
      "DOOR32.SYS",
      "2\r\n3\r\n38400\r\nTest BBS 1.0\r\n1\r\nBob Caller\r\nBob\r\n"
      "50\r\n30\r\n2\r\n1\r\n"));
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.pass_handle = false;
  options.args = {"-D", door.PathOf("DOOR32.SYS")};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000));
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(door.Send(kRight));
  door.WaitQuiet(300);
  const std::string& bytes = door.output();
  EXPECT_NE(bytes.find("\x16\x01"), std::string::npos) << "no AVATAR colour";
  EXPECT_NE(bytes.find("\x19 "), std::string::npos) << "no AVATAR repeat";
  kit::ScreenModel caller;
  caller.SetAvatar(true);
  caller.Feed(bytes);
  EXPECT_EQ(test_support::TextAt(caller, 0, 26, 9), "Red Comet");
  EXPECT_EQ(caller.At(0, 26).attr, 0x5E);  // yellow on magenta
  EXPECT_EQ(test_support::TextAt(caller, 2, 22, 48), std::string(48, 'x'));
  EXPECT_EQ(caller.At(2, 22).attr, 0x7F);  // bright white on grey, row 3
  door.Send("q");
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

TEST(KitEndToEnd, StdioDoorTalksOnStandardInputAndOutput) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options;
  options.link = CallerLink::kStdio;
  options.args = {"-STDIO", "-B", "38400", "-P", "1", "-USERNAME", "Nobody"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ReadUntil("Player not found!Name Error.", 5000));
  ASSERT_TRUE(door.ReadUntil("to continue.", 3000));
  ASSERT_TRUE(door.Send("\r"));
  EXPECT_TRUE(door.ReadUntil("Take care!  We'll see you soon....", 3000));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

// sshd's ForceCommand, stood in for by a pty: the door's stdin and stdout
// are its controlling terminal, which is the caller's and no console. The
// caller gets the door's screen and nothing of the sysop's: no alternate
// screen, no mirror, no status line.
TEST(KitEndToEnd, StdioDoorOnItsControllingTerminalOpensNoConsole) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options;
  options.link = CallerLink::kConsole;
  options.args = {"-STDIO", "-B", "38400", "-P", "1", "-USERNAME", "Bob",
                  "Caller"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000));
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  door.ReadFor(300);
  const std::string& got = door.output();
  EXPECT_EQ(got.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_EQ(got.find("Time left:"), std::string::npos) << "status line";
  // The door's bytes are CP437: what the console would draw is UTF-8.
  EXPECT_EQ(got.find("\xe2\x96"), std::string::npos) << "UTF-8 mirror";
  EXPECT_EQ(test_support::TextAt(door.caller_screen(), 0, 26, 12),
            "Default Dude");
  ASSERT_TRUE(door.Send("q"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

// Descriptor 0 is a handle like any other.
TEST(KitEndToEnd, HandleZeroIsTheCallersChannel) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.handle_fd = 0;
  options.args = {"-B", "38400", "-P", "1", "-USERNAME", "Nobody"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ReadUntil("Player not found!Name Error.", 5000))
      << door.StdoutLog();
  ASSERT_TRUE(door.Send("\r"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

TEST(KitEndToEnd, StartupErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"-B", "2400", "-P", "1", "-USERNAME", "Bob", "-HANDLE", "9"},
       "not an open descriptor"},
      {{"-B", "2400", "-P", "98", "-USERNAME", "Bob"}, "/dev/ttyS98"},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    DoorOptions options;
    options.link = CallerLink::kNone;
    options.args = c.args;
    ASSERT_TRUE(door.Start(options)) << door.error();
    const test_support::ExitResult result = door.WaitExit(5000);
    EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result);
    EXPECT_NE(door.StdoutLog().find("Zembrayl 32 bit IGM - Profile: "),
              std::string::npos)
        << door.StdoutLog();
    EXPECT_NE(door.StdoutLog().find(c.message), std::string::npos)
        << door.StdoutLog();
  }
}

// Where a start-up failure reaches the caller (inetd's socket on stdin,
// stdout and stderr; a stdio door's stdout) its lines end in CR LF.
TEST(KitEndToEnd, StartupFailuresOnTheCallersChannelEndInCrLf) {
  const struct {
    const char* name;
    CallerLink link;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"inetd, serial port", CallerLink::kSocket,
       {"-B", "2400", "-P", "98", "-USERNAME", "Bob"},
       "/dev/ttyS98: No such file or directory\r\n"},
      {"inetd, configuration file", CallerLink::kSocket,
       {"-C", "missing.cfg", "-HANDLE", "0"},
       "Unable to access configuration file.\r\nUse the -HELP"},
      {"stdio, configuration file", CallerLink::kStdio,
       {"-STDIO", "-C", "missing.cfg"},
       "Unable to access configuration file.\r\nUse the -HELP"},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    DoorOptions options;
    options.link = c.link;
    options.pass_handle = false;
    options.socket_on_stdio = true;
    options.args = c.args;
    ASSERT_TRUE(door.Start(options)) << door.error();
    const test_support::ExitResult result = door.WaitExit(5000);
    EXPECT_TRUE(result.Exited(0))
        << c.name << ": " << test_support::Describe(result);
    const std::string& got = door.output();
    EXPECT_NE(got.find(c.message), std::string::npos) << c.name << ": " << got;
    for (std::size_t lf = got.find('\n'); lf != std::string::npos;
         lf = got.find('\n', lf + 1)) {
      EXPECT_TRUE(lf > 0 && got[lf - 1] == '\r') << c.name << ": " << got;
    }
  }
}

TEST(KitEndToEnd, LocalModeOnATooSmallTerminalSaysWhatItNeeds) {
  DoorProcess door;
  DoorOptions options;
  options.link = CallerLink::kConsole;
  options.rows = 20;
  options.cols = 60;
  options.args = {"-L"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  const test_support::ExitResult result = door.WaitExit(5000);
  EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result);
  EXPECT_NE(door.console_output().find("80x25"), std::string::npos)
      << door.console_output();
}

}  // namespace
