// The kit's own endings, end to end: carrier loss wherever the caller is,
// the inactivity and time limits, the sysop's keys, chat and shell, and
// what each leaves in the log and the drop file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;
using Clock = std::chrono::steady_clock;

constexpr char kFaketime[] =
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

void WriteGame(DoorProcess& door) {
  ASSERT_TRUE(door.WriteFile(
      "player.lst", test_support::PlayerRecord("Red Comet", "Bob Caller")));
  ASSERT_TRUE(door.CopyScreenFiles());
}

DoorOptions Remote(const std::string& user, bool console = false) {
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.pty = console;
  options.args = {"-B", "38400", "-P", "1", "-USERNAME"};
  for (std::size_t start = 0; start <= user.size();) {
    const std::size_t space = user.find(' ', start);
    options.args.push_back(user.substr(start, space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return options;
}

std::vector<std::string> LogLines(const DoorProcess& door) {
  std::vector<std::string> lines;
  const std::string log = door.ReadFile("ZBX.LOG");
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The text of the log's last entry, without its time stamp ("> 13:05:07  ").
std::string LastEntry(const DoorProcess& door) {
  const std::vector<std::string> lines = LogLines(door);
  if (lines.empty() || lines.back().size() < 12) return "";
  return lines.back().substr(12);
}

int Count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) ++n;
  }
  return n;
}

// Where the caller hangs up: at the Enter pause, in the splash, in line
// input. The door is gone within a second with exit code 1.
TEST(EndingsE2eTest, HangUpAnywhereEndsTheDoorAtOnce) {
  const struct {
    const char* where;
    const char* user;
    std::vector<std::string> keys;  // sent, each waiting for `ready` first
    const char* ready;
    const char* bps = "38400";
  } cases[] = {
      {"enter pause", "Nobody Here", {}, "to continue."},
      {"splash", "Bob Caller", {}, "\xb2"},
      // The door spends the splash waiting for a slow link to take more.
      {"splash at 2400 bps", "Bob Caller", {}, "\xb2", "2400"},
      {"line input", "Bob Caller", {"x", "x", "C", "a"}, ""},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    WriteGame(door);
    DoorOptions options = Remote(c.user);
    options.args[1] = c.bps;
    ASSERT_TRUE(door.Start(options)) << door.error();
    for (const std::string& key : c.keys) {
      door.ReadFor(300);
      ASSERT_TRUE(door.Send(key)) << c.where;
    }
    if (*c.ready) {
      ASSERT_TRUE(door.ReadUntil(c.ready, 5000)) << c.where;
    }
    door.ReadFor(200);
    const auto hung_up = Clock::now();
    door.CloseCallerSide();
    const test_support::ExitResult result = door.WaitExit(3000);
    const auto took = Clock::now() - hung_up;
    EXPECT_TRUE(result.Exited(1)) << c.where << ": " << Describe(result);
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << c.where;
    EXPECT_EQ(LastEntry(door), "Carrier lost, exiting door") << c.where;
  }
}

// Peak resident memory of a running process, in kB; -1 once it is gone.
long PeakRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// A telnet peer that toggles options and never reads a byte: each toggle
// used to leave a reply owed, and memory grew with what it sent. Now its
// answers run out, the flood ends the call as a hang-up, and the door's
// memory stays where it was.
TEST(EndingsE2eTest, NegotiationFloodWithoutReadingEndsTheCall) {
  const std::string rounds[] = {
      "\xff\xfd\x01\xff\xfe\x01",  // DO ECHO, DONT ECHO
      "\xff\xfb\x00\xff\xfc\x00",  // WILL BINARY, WONT BINARY
  };
  for (const std::string& round : rounds) {
    DoorProcess door;
    WriteGame(door);
    ASSERT_TRUE(door.Start(Remote("Bob Caller"))) << door.error();
    ASSERT_TRUE(door.ReadUntil("\xb2", 5000));  // the splash is drawing
    const long before_kb = PeakRssKb(door.pid());
    ASSERT_GT(before_kb, 0);
    std::string flood;
    while (flood.size() < 64 * 1024) flood += round;
    std::size_t sent = 0;
    long peak_kb = before_kb;
    const auto start = Clock::now();
    // Up to 64 MB, or 5 s: the unbounded door had owed all of it.
    while (sent < (64u << 20) &&
           Clock::now() - start < std::chrono::seconds(5)) {
      const ssize_t n =
          ::send(door.caller_fd(), flood.data(), flood.size(), MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
      const long now_kb = PeakRssKb(door.pid());
      if (now_kb < 0) break;
      peak_kb = std::max(peak_kb, now_kb);
      if (n < 0 && errno != EAGAIN) break;  // the door hung up
      if (n < 0) ::usleep(1000);
    }
    const test_support::ExitResult result = door.WaitExit(3000);
    EXPECT_TRUE(result.Exited(1)) << Describe(result) << " after " << sent;
    EXPECT_LT(peak_kb - before_kb, 8 * 1024) << "bytes sent " << sent;
    EXPECT_EQ(LastEntry(door), "Carrier lost, exiting door");
  }
}

// A caller who hangs up while the door waits for a file another node holds.
TEST(EndingsE2eTest, HangUpDuringARetriedOpenEndsTheDoorAtOnce) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile("profile.lst", ""));
  test_support::LockHolder node(door.PathOf("profile.lst"), "exclusive", 3000);
  ASSERT_TRUE(node.held());
  ASSERT_TRUE(door.Start(Remote("Bob Caller"))) << door.error();
  door.ReadFor(800);  // the door is in its retry loop now
  ASSERT_TRUE(door.running());
  const auto hung_up = Clock::now();
  door.CloseCallerSide();
  const test_support::ExitResult result = door.WaitExit(3000);
  EXPECT_TRUE(result.Exited(1)) << Describe(result);
  EXPECT_LT(Clock::now() - hung_up, std::chrono::milliseconds(1000));
  EXPECT_EQ(LastEntry(door), "Carrier lost, exiting door");
}

// In local mode the terminal is the caller: closing it is a hang-up too.
TEST(EndingsE2eTest, LocalTerminalClosingIsACarrierLoss) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options;
  options.link = CallerLink::kConsole;
  options.args = {"-L", "-USERNAME", "Nobody"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ConsoleShows("to continue.", 5000));
  door.CloseCallerSide();
  const test_support::ExitResult result = door.WaitExit(3000);
  EXPECT_TRUE(result.Exited(1)) << Describe(result);
  EXPECT_EQ(LastEntry(door), "Carrier lost, exiting door");
}

// A BBS ending the door with SIGTERM is heard even at the local prompt.
TEST(EndingsE2eTest, TerminateSignalEndsTheDoorAtTheNamePrompt) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options;
  options.link = CallerLink::kConsole;
  options.args = {"-L"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ConsoleShows("Your name:", 5000));
  door.Kill(SIGTERM);
  const test_support::ExitResult result = door.WaitExit(2000);
  EXPECT_TRUE(result.Exited(1)) << Describe(result);
  EXPECT_EQ(LastEntry(door), "Carrier lost, exiting door");
}

// A hang-up signal sent at once after exec, or a few milliseconds into
// start-up, over many runs: each ends the door with exit 1 and its log
// line, never a death by the signal. The BBS here starts the door with the
// two signals blocked, so one that comes while the dynamic loader still
// runs (before any code of the door can) waits for the door to take it.
TEST(EndingsE2eTest, HangUpSignalRightAfterExecIsACarrierLoss) {
  for (int run = 0; run < 40; ++run) {
    DoorProcess door;
    WriteGame(door);
    DoorOptions options = Remote("Bob Caller");
    options.blocked_signals = {SIGHUP, SIGTERM};
    ASSERT_TRUE(door.Start(options)) << door.error();
    if (run % 8 != 0) ::usleep(static_cast<useconds_t>(run % 8) * 2000);
    door.Kill(run % 2 == 0 ? SIGTERM : SIGHUP);
    const test_support::ExitResult result = door.WaitExit(5000);
    ASSERT_TRUE(result.Exited(1)) << "run " << run << ": " << Describe(result);
    EXPECT_EQ(LastEntry(door), "Carrier lost, exiting door") << "run " << run;
  }
}

TEST(EndingsE2eTest, IdleCallerIsWarnedThenLetGo) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile("door.cfg", "InactivityTimeout 3\r\n"));
  ASSERT_TRUE(door.Start(Remote("Nobody Here"))) << door.error();
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));
  EXPECT_TRUE(door.ReadUntil("Are you still there?", 4000));
  const test_support::ExitResult result = door.WaitExit(4000);
  EXPECT_TRUE(result.Exited(4)) << Describe(result);
  EXPECT_EQ(LastEntry(door),
            "User keyboard inactivity time limit exceeded, exiting door");
}

// A caller who pauses a screen file and walks away is idle: the pause
// holds the screen, not the inactivity clock. When the warning is due the
// pause ends, and the screen goes before it.
TEST(EndingsE2eTest, PausedScreenFileStillTimesOut) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile("door.cfg", "InactivityTimeout 3\r\n"));
  DoorOptions options = Remote("Bob Caller");
  options.args[1] = "9600";  // the editor's art takes most of a second
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > 200; }, 5000));
  ASSERT_TRUE(door.Send(" "));  // the splash
  ASSERT_TRUE(door.ReadUntil("press any key to enter", 10000));
  ASSERT_TRUE(door.Send(" "));  // the title
  ASSERT_TRUE(door.ReadUntil("any other key", 10000));
  ASSERT_TRUE(door.WaitQuiet(300, 10000));
  const std::size_t before = door.output().size();
  ASSERT_TRUE(door.Send("C"));
  ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > before + 100; },
                           3000));
  ASSERT_TRUE(door.Send("p"));
  EXPECT_TRUE(door.ReadUntil("Are you still there?", 10000)) << LastEntry(door);
  // The warning let the paused editor through before it.
  EXPECT_NE(door.output().find("pick a line", before), std::string::npos);
  const test_support::ExitResult result = door.WaitExit(5000);
  EXPECT_TRUE(result.Exited(4)) << Describe(result);
}

// Before the door's first clear the cursor's row is the BBS's: a warning
// at the Enter pause of the not-found texts goes on the bottom row and the
// cursor comes back where it stood, so the farewell lands below the prompt
// and the BBS's menu lines above stay as they were.
TEST(EndingsE2eTest, WarningBeforeTheFirstClearKeepsTheCallersRow) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile("door.cfg", "InactivityTimeout 6\r\n"));
  ASSERT_TRUE(door.Start(Remote("Nobody Here"))) << door.error();
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));
  ASSERT_TRUE(door.ReadUntil("Are you still there?", 6000));
  ASSERT_TRUE(door.Send("\r"));
  ASSERT_TRUE(door.ReadUntil("see you soon....", 3000));
  door.WaitExit(3000);
  // The kit's own model: it saves and restores the cursor as ANSI-BBS
  // terminals do (libvterm has no ESC[s).
  kit::ScreenModel screen;
  screen.Feed("Menu line 1\r\nMenu line 2\r\nMenu line 3\r\n" +
              door.output());
  std::string rows;
  int row = -1;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    rows += test_support::RowText(screen, r) + "|\n";
    if (row < 0 &&
        test_support::RowText(screen, r) == "Player not found!Name Error.") {
      row = r;
    }
  }
  EXPECT_EQ(test_support::RowText(screen, 0), "Menu line 1") << rows;
  EXPECT_EQ(test_support::RowText(screen, 2), "Menu line 3") << rows;
  ASSERT_GE(row, 3) << rows;
  EXPECT_EQ(test_support::RowText(screen, row + 2),
            "Press [ENTER] to continue.")
      << rows;
  EXPECT_EQ(test_support::RowText(screen, row + 3),
            "Take care!  We'll see you soon....")
      << rows;
  EXPECT_NE(test_support::RowText(screen, 23).find("Are you still there?"),
            std::string::npos)
      << rows;
}

// The notice row is row 24, which the console covers with the status line:
// a caller at the console reads the warning there, in the notice's red, the
// status line's second row kept; a remote caller still gets it on row 24
// of their own screen, and the sysop watching reads it on the status line.
TEST(EndingsE2eTest, IdleWarningShowsWhereTheCallerSits) {
  constexpr char kWarning[] =
      "Are you still there? Press a key, or the door will close.";
  {
    DoorProcess door;
    WriteGame(door);
    ASSERT_TRUE(door.WriteFile("door.cfg", "InactivityTimeout 3\r\n"));
    DoorOptions options;
    options.link = CallerLink::kConsole;
    options.args = {"-L", "-USERNAME", "Nobody"};
    ASSERT_TRUE(door.Start(options)) << door.error();
    ASSERT_TRUE(door.ConsoleShows("to continue.", 5000));
    EXPECT_TRUE(door.ConsoleShows(kWarning, 4000))
        << door.console_screen().Text();
    const test_support::ConsoleScreen& console = door.console_screen();
    EXPECT_EQ(console.RowText(23), std::string(" ") + kWarning)
        << console.Text();
    EXPECT_EQ(console.CellAt(23, 1).bg.index, 1);  // red
    EXPECT_EQ(console.CellAt(23, 79).bg.index, 1);
    EXPECT_NE(console.RowText(24).find("Time left:"), std::string::npos)
        << console.Text();
    EXPECT_TRUE(door.WaitExit(4000).Exited(4));
  }
  {
    DoorProcess door;
    WriteGame(door);
    ASSERT_TRUE(door.WriteFile("door.cfg", "InactivityTimeout 3\r\n"));
    ASSERT_TRUE(door.Start(Remote("Nobody Here", /*console=*/true)))
        << door.error();
    ASSERT_TRUE(door.ReadUntil("to continue.", 5000));
    ASSERT_TRUE(door.ReadUntil("Are you still there?", 4000));
    EXPECT_TRUE(door.ConsoleShows(kWarning, 2000))
        << door.console_screen().Text();
    EXPECT_TRUE(door.WaitExit(4000).Exited(4));
    kit::ScreenModel screen;  // it keeps ESC[s / ESC[u, as the caller does
    screen.Feed(door.output());
    EXPECT_EQ(test_support::RowText(screen, 23), kWarning)
        << test_support::DumpScreen(screen);
    EXPECT_EQ(screen.At(23, 0).attr, 0x4F);
  }
}

TEST(EndingsE2eTest, TimeLimitWarnsAndEnds) {
  if (::access(kFaketime, R_OK) != 0) GTEST_SKIP() << "needs faketime";
  DoorProcess door;
  WriteGame(door);
  DoorOptions options = Remote("Nobody Here");
  options.args.insert(options.args.end(), {"-TIMELEFT", "2"});
  // Two minutes pass in a few seconds.
  options.env = {{"LD_PRELOAD", kFaketime},
                 {"FAKETIME", "+0 x40"},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
  ASSERT_TRUE(door.Start(options)) << door.error();
  EXPECT_TRUE(door.ReadUntil("only 1 minute left", 8000));
  const test_support::ExitResult result = door.WaitExit(8000);
  EXPECT_TRUE(result.Exited(3)) << Describe(result);
  EXPECT_EQ(LastEntry(door), "User's time limit expired, exiting door");
}

// A 52-line DOOR.SYS for Bob at security 50 with 45 minutes left.
std::string DoorSys() {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[2] = "8";
  lines[3] = "1";
  lines[4] = "38400";
  lines[9] = "Bob Caller";
  lines[10] = "Springfield";
  lines[14] = "50";
  lines[17] = "2700";
  lines[18] = "45";
  lines[19] = "GR";
  lines[20] = "24";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string DoorSysLine(const DoorProcess& door, int number) {
  const std::string text = door.ReadFile("DOOR.SYS");
  std::size_t start = 0;
  for (int n = 1; n < number; ++n) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

TEST(EndingsE2eTest, SysopKeysEndTheCallWithTheirCodes) {
  const struct {
    const char* key;
    int code;
    const char* entry;
    const char* security;  // DOOR.SYS line 15 afterwards
  } cases[] = {
      {"\x1bh", 2, "System operator terminating call, exiting door", "50"},
      {"\x1bl", 2, "System operator terminating call, exiting door", "0"},
      {"\x1b" "d", 5, "System operator returning user to BBS, exiting door",
       "50"},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    WriteGame(door);
    ASSERT_TRUE(door.WriteFile("DOOR.SYS", DoorSys()));
    // A BBS that hands over a socket keeps its terminal unless told.
    ASSERT_TRUE(door.WriteFile("door.cfg", "LocalConsole Yes\r\n"));
    DoorOptions options;
    options.link = CallerLink::kSocket;
    options.pty = true;
    options.args = {"-D", door.PathOf("DOOR.SYS")};
    ASSERT_TRUE(door.Start(options)) << door.error();
    ASSERT_TRUE(door.ConsoleShows("Bob Caller", 5000)) << c.entry;
    ASSERT_TRUE(door.SendConsole(c.key));
    const test_support::ExitResult result = door.WaitExit(4000);
    EXPECT_TRUE(result.Exited(c.code)) << c.entry << ": " << Describe(result);
    EXPECT_EQ(LastEntry(door), c.entry);
    EXPECT_EQ(DoorSysLine(door, 15), c.security) << c.entry;
  }
}

TEST(EndingsE2eTest, ChatAndShellAreLoggedAndHandTheScreenBack) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options = Remote("Nobody Here", /*console=*/true);
  options.env = {{"SHELL", "/bin/sh"}};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));

  ASSERT_TRUE(door.SendConsole("\x1b" "c"));
  ASSERT_TRUE(door.ReadUntil("chat", 3000));
  ASSERT_TRUE(door.Send("hi"));
  ASSERT_TRUE(door.ReadUntil("hi", 3000));
  door.ReadFor(300);
  ASSERT_TRUE(door.SendConsole("yo"));
  ASSERT_TRUE(door.ReadUntil("yo", 3000));
  door.ReadFor(300);
  ASSERT_TRUE(door.SendConsole("\x1b"));
  ASSERT_TRUE(door.ReadUntil("back to the door", 3000));
  // The pause prompt is drawn again where it stood.
  ASSERT_TRUE(door.ReadUntil("to continue.", 3000));
  door.ReadFor(300);
  // On a terminal that takes the form feed as a line feed (xterm, PuTTY,
  // tmux) the repaint lands in the same rows, the chat text gone.
  test_support::VtermScreen xterm(test_support::VtermScreen::Adapt::kNone);
  xterm.Feed(door.output());
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(test_support::RowText(xterm, r),
              test_support::RowText(door.caller_screen(), r))
        << "row " << r;
  }
  EXPECT_EQ(test_support::DumpScreen(door.caller_screen()).find("hi"),
            std::string::npos);

  ASSERT_TRUE(door.SendConsole("\x1bj"));
  ASSERT_TRUE(door.ReadUntil("please wait", 3000));
  door.ReadFor(500);
  ASSERT_TRUE(door.SendConsole("exit\r"));
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));

  ASSERT_TRUE(door.Send("\r"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
  const std::vector<std::string> log = LogLines(door);
  EXPECT_EQ(Count(log, "Entering sysop chat mode"), 1);
  EXPECT_EQ(Count(log, "Terminating sysop chat mode"), 1);
  EXPECT_EQ(Count(log, "Invoking operating system shell"), 1);
  EXPECT_EQ(Count(log, "Returning from operating system shell"), 1);
  EXPECT_EQ(LastEntry(door), "Exiting door");
}

// A chat longer than the screen: both sides see it on rows 1-23, which the
// console shows above its status line, from the first line to the last,
// each line on a row of its own with nothing of the profile art behind it.
TEST(EndingsE2eTest, LongChatStaysReadableOnBothSides) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.Start(Remote("Bob Caller", /*console=*/true)))
      << door.error();
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000));
  ASSERT_TRUE(door.Send("x"));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  door.ReadFor(300);

  ASSERT_TRUE(door.SendConsole("\x1b" "c"));
  ASSERT_TRUE(door.ReadUntil("started a chat", 3000));
  for (int i = 1; i <= 30; ++i) {
    ASSERT_TRUE(door.Send("caller line " + std::to_string(i) + "\r"));
  }
  ASSERT_TRUE(door.ReadUntil("caller line 30", 5000));
  ASSERT_TRUE(door.SendConsole("sysop reply"));
  ASSERT_TRUE(door.ConsoleShows("sysop reply", 3000))
      << door.console_screen().Text();
  door.ReadFor(300);
  const test_support::VtermScreen& caller = door.caller_screen();
  int caller_row = -1, console_row = -1;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    if (test_support::RowText(caller, r) == "caller line 30") caller_row = r;
    if (door.console_screen().RowText(r) == "caller line 30") console_row = r;
  }
  EXPECT_GE(caller_row, 0) << test_support::DumpScreen(caller);
  EXPECT_LT(caller_row, 23);
  EXPECT_EQ(console_row, caller_row) << door.console_screen().Text();
  EXPECT_EQ(test_support::RowText(caller, caller_row + 1), "sysop reply");
  EXPECT_EQ(test_support::RowText(caller, caller_row - 1), "caller line 29");
  EXPECT_EQ(test_support::RowText(caller, 0),
            "The sysop has started a chat with you.");
  for (int r = 23; r < kit::kScreenRows; ++r) {
    EXPECT_EQ(test_support::RowText(caller, r), "") << "row " << r + 1;
  }

  ASSERT_TRUE(door.SendConsole("\x1b"));
  ASSERT_TRUE(door.ReadUntil("back to the door", 3000));
  EXPECT_TRUE(door.WaitFor([&] {
    return test_support::TextAt(door.caller_screen(), 0, 26, 12) ==
           "Default Dude";
  })) << test_support::DumpScreen(door.caller_screen());
  ASSERT_TRUE(door.Send("q"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

// On a stdio door the caller is on stdin and stdout: the sysop's shell must
// run on the console all the same.
TEST(EndingsE2eTest, ShellOnAStdioDoorRunsOnTheConsole) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.WriteFile(
      "shell.sh", "#!/bin/sh\necho SHELL-SAYS-HI\nread line\necho \"GOT:$line\"\n"));
  ASSERT_EQ(::chmod(door.PathOf("shell.sh").c_str(), 0755), 0);
  DoorOptions options;
  options.link = CallerLink::kStdio;
  options.pty = true;
  options.args = {"-STDIO", "-B", "38400", "-P", "1", "-USERNAME", "Nobody"};
  options.env = {{"SHELL", door.PathOf("shell.sh")}};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));
  ASSERT_TRUE(door.SendConsole("\x1bj"));
  ASSERT_TRUE(door.ReadUntil("please wait", 3000));
  EXPECT_TRUE(door.ConsoleShows("SHELL-SAYS-HI", 3000));
  ASSERT_TRUE(door.Send("from-the-caller\n"));
  ASSERT_TRUE(door.SendConsole("from-the-sysop\r"));
  // The shell ends right after this line and the door redraws at once, so
  // look for it in what the console received, not on the final screen.
  EXPECT_TRUE(door.WaitFor([&] {
    return door.console_output().find("GOT:from-the-sysop") !=
           std::string::npos;
  }));
  EXPECT_EQ(door.output().find("SHELL-SAYS-HI"), std::string::npos);
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));  // the screen is back
  ASSERT_TRUE(door.Send("\r"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

TEST(EndingsE2eTest, SilentModeDrawsNothingOnTheConsole) {
  DoorProcess door;
  WriteGame(door);
  DoorOptions options = Remote("Nobody Here", /*console=*/true);
  options.args.push_back("-SILENT");
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ReadUntil("to continue.", 5000));
  door.ReadFor(300);
  EXPECT_EQ(door.console_screen().Text().find("continue"), std::string::npos);
  ASSERT_TRUE(door.SendConsole("\x1bh"));  // no console: no sysop keys
  door.ReadFor(300);
  EXPECT_TRUE(door.running());
  ASSERT_TRUE(door.Send("\r"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

}  // namespace

namespace {

// The log stays where the door was started, names whom the local prompt
// was given, and holds one block per run.
TEST(LogE2eTest, LocalRunLogsTheTypedNameWhereTheDoorStarted) {
  DoorProcess door;
  ASSERT_TRUE(door.WriteFile(
      "game/player.lst", test_support::PlayerRecord("Red Comet", "Bob Caller")));
  ASSERT_TRUE(door.WriteFile("door.cfg", "DoorDir game\r\n"));
  DoorOptions options;
  options.link = CallerLink::kConsole;
  options.args = {"-L"};
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.ConsoleShows("Your name:", 5000));
  ASSERT_TRUE(door.SendConsole("Bob Caller\r"));
  ASSERT_TRUE(door.ConsoleShows("Bob Caller", 3000));
  door.ReadFor(500);
  ASSERT_TRUE(door.SendConsole("xx"));  // splash, then the title screen
  door.ReadFor(500);
  ASSERT_TRUE(door.SendConsole("q"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
  EXPECT_FALSE(door.Exists("game/ZBX.LOG"));
  const std::vector<std::string> log = LogLines(door);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "");
  EXPECT_EQ(log[1].substr(0, 12), "----------  ");
  EXPECT_NE(log[1].find(", Zembrayl 32 bit IGM - Profile"), std::string::npos);
  EXPECT_EQ(log[2].substr(12), "Bob Caller entering door");
  EXPECT_EQ(LastEntry(door), "Exiting door");
  EXPECT_EQ(Count(log, "----------"), 1);
}

}  // namespace
