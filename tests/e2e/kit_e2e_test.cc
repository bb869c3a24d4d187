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

using zbx_test::CallerLink;
using zbx_test::DoorOptions;
using zbx_test::DoorProcess;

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
bool MirrorMatches(const zbx_test::VtermScreen& caller,
                   const zbx_test::ConsoleScreen& console, std::string* diff) {
  static const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int r = 0; r < 23; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      const kit::Cell want = caller.At(r, c);
      const zbx_test::ConsoleCell got = console.CellAt(r, c);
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
  ASSERT_TRUE(door.Send("x"));  // ends the splash
  ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000));
  ASSERT_TRUE(door.Send("x"));  // past the title screen
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  // Page to a stored profile with colour markup and a full-width line.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(door.Send(kRight));
  door.ReadFor(600);
  zbx_test::VtermScreen caller;
  caller.Feed(door.output());
  ASSERT_EQ(zbx_test::TextAt(caller, 0, 26, 9), "Red Comet");
  ASSERT_EQ(zbx_test::TextAt(caller, 2, 22, 48), std::string(48, 'x'));
  ASSERT_TRUE(door.ConsoleShows("Bob Caller", 3000));
  door.ReadFor(300);
  std::string diff;
  EXPECT_TRUE(MirrorMatches(caller, door.console_screen(), &diff)) << diff;
  door.Send("q");
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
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
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Zembrayl", 5000));
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(door.Send(kRight));
  door.ReadFor(600);
  const std::string& bytes = door.output();
  EXPECT_NE(bytes.find("\x16\x01"), std::string::npos) << "no AVATAR colour";
  EXPECT_NE(bytes.find("\x19 "), std::string::npos) << "no AVATAR repeat";
  kit::ScreenModel caller;
  caller.SetAvatar(true);
  caller.Feed(bytes);
  EXPECT_EQ(zbx_test::TextAt(caller, 0, 26, 9), "Red Comet");
  EXPECT_EQ(caller.At(0, 26).attr, 0x5E);  // yellow on magenta
  EXPECT_EQ(zbx_test::TextAt(caller, 2, 22, 48), std::string(48, 'x'));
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
    const zbx_test::ExitResult result = door.WaitExit(5000);
    EXPECT_TRUE(result.Exited(0)) << zbx_test::Describe(result);
    EXPECT_NE(door.StdoutLog().find("Zembrayl 32 bit IGM - Profile: "),
              std::string::npos)
        << door.StdoutLog();
    EXPECT_NE(door.StdoutLog().find(c.message), std::string::npos)
        << door.StdoutLog();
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
  const zbx_test::ExitResult result = door.WaitExit(5000);
  EXPECT_TRUE(result.Exited(0)) << zbx_test::Describe(result);
  EXPECT_NE(door.console_output().find("80x25"), std::string::npos)
      << door.console_output();
}

}  // namespace
