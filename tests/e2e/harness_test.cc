// The end-to-end harness, exercised with /bin/sh as the child.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {
namespace {

// Runs short shell scripts as the child of a DoorProcess and checks the bytes, exit status, files
// and screen that come back. A test builds its options with this helper, adjusts them before
// Start, exchanges data through the chosen link, and usually ends with WaitExit. The literal "sh"
// fills $0, so the extra arguments, and the -HANDLE pair that the harness appends, begin at $1 and
// show up in "$*". Scripts reach a socket caller through descriptor 3 unless handle_fd says
// otherwise.
DoorOptions Shell(const std::string& script, CallerLink link,
                  std::vector<std::string> extra_args = {}) {
  DoorOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c", script, "sh"};
  for (std::string& a : extra_args) o.args.push_back(std::move(a));
  o.link = link;
  return o;
}

// Counts a zombie as gone, since kill with signal 0 still succeeds for one. In "123 (sleep) Z" the
// last ')' is at index 10 and the state letter at 12; searching from the right copes with a
// command name that itself holds parentheses. If the process vanishes before the file is read, the
// line is empty and the answer is false, so callers need to poll.
bool IsGone(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 &&
         line[paren + 2] == 'Z';
}

TEST(HarnessTest, SocketCarriesBothWaysAndHangUpIsEndOfFile) {
  DoorProcess door;
  DoorOptions o = Shell("echo \"args:$*\" >&3; exec cat <&3 >&3",
                        CallerLink::kSocket, {"a", "b"});
  ASSERT_TRUE(door.Start(o)) << door.error();
  EXPECT_TRUE(door.ReadUntil("args:a b -HANDLE 3\n"));
  const std::string bytes("hello\xff\x00there", 11);
  ASSERT_TRUE(door.Send(bytes));
  EXPECT_TRUE(door.ReadUntil(bytes));
  // cat runs until its input ends, so the exit status below depends on this close reaching it as
  // end of file.
  door.CloseCallerSide();
  EXPECT_TRUE(door.WaitExit().Exited(0));
}

TEST(HarnessTest, LargeTransfersDoNotDeadlock) {
  // cat echoes while we are still sending: Send must drain meanwhile.
  for (CallerLink link : {CallerLink::kSocket, CallerLink::kStdio}) {
    DoorProcess door;
    ASSERT_TRUE(door.Start(Shell(link == CallerLink::kSocket
                                     ? "exec cat <&3 >&3"
                                     : "exec cat",
                                 link)))
        << door.error();
    std::string big;
    // Running numbers make a lost or reordered chunk show up in the comparison. The loop stops
    // after appending 105899, at 524290 bytes, two past the limit.
    for (int i = 0; big.size() < 512 * 1024; ++i) big += std::to_string(i);
    ASSERT_TRUE(door.Send(big, 10'000));
    // Waits on the total size because part of the echo may already have been collected during
    // Send.
    EXPECT_TRUE(door.WaitFor([&] { return door.output().size() >= big.size(); },
                             10'000));
    EXPECT_EQ(door.output(), big);
    door.CloseCallerSide();
    EXPECT_TRUE(door.WaitExit().Exited(0));
  }
}

TEST(HarnessTest, StdioPipesCarryTheCaller) {
  DoorProcess door;
  // The script reads a single line, so it ends without the caller side being closed; status 4
  // can't be mistaken for a plain success.
  ASSERT_TRUE(door.Start(Shell(
      "test -t 0 || echo notty; read line; echo \"got:$line\"; exit 4",
      CallerLink::kStdio)))
      << door.error();
  ASSERT_TRUE(door.Send("Q\n"));
  EXPECT_TRUE(door.ReadUntil("notty\ngot:Q\n"));
  const ExitResult r = door.WaitExit();
  EXPECT_TRUE(r.Exited(4)) << Describe(r);
}

TEST(HarnessTest, ExitCodesSignalsAndTimeouts) {
  struct Case {
    const char* script;
    ExitResult::How how;
    int value;  // code or signal
  };
  const Case cases[] = {
      {"exit 0", ExitResult::How::kExited, 0},
      {"exit 5", ExitResult::How::kExited, 5},
      {"kill -TERM $$", ExitResult::How::kSignaled, SIGTERM},
  };
  for (const Case& c : cases) {
    DoorProcess door;
    ASSERT_TRUE(door.Start(Shell(c.script, CallerLink::kNone))) << door.error();
    const ExitResult r = door.WaitExit();
    EXPECT_EQ(r.how, c.how) << c.script << ": " << Describe(r);
    // One expected number serves both outcomes: it is compared with the exit code after a normal
    // exit and with the signal otherwise.
    EXPECT_EQ(r.how == ExitResult::How::kExited ? r.code : r.signal, c.value)
        << c.script;
  }

  DoorProcess door;
  // exec puts sleep in the shell's own process, so the kill below hits the sleeper itself and
  // leaves no child of the shell behind.
  ASSERT_TRUE(door.Start(Shell("exec sleep 30", CallerLink::kNone)));
  // A timed-out wait neither ends nor reaps the child, which is why it can still be killed and
  // waited for again.
  EXPECT_EQ(door.WaitExit(100).how, ExitResult::How::kTimedOut);
  EXPECT_TRUE(door.running());
  door.Kill();
  const ExitResult r = door.WaitExit();
  EXPECT_EQ(r.how, ExitResult::How::kSignaled);
  EXPECT_EQ(r.signal, SIGKILL);
  // Waiting again after the child was reaped must return the stored result.
  EXPECT_EQ(Describe(door.WaitExit()), "killed by signal 9");
}

TEST(HarnessTest, ExpectStyleReadsMoveTheMark) {
  DoorProcess door;
  ASSERT_TRUE(door.Start(Shell("printf 'one two one' >&3", CallerLink::kSocket)));
  EXPECT_TRUE(door.ReadUntil("one"));
  // The first match ends at offset 3, so the unread text is " two one"; the next wait can then
  // match only the "one" at offset 8.
  EXPECT_EQ(door.Unread().substr(0, 4), " two");
  EXPECT_TRUE(door.ReadUntil("one"));
  // The child has gone: the third wait ends without using its timeout.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(door.ReadUntil("one", 20'000));
  // The bound is half the wait's own timeout, so a wait that ran its full 20 seconds would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(door.WaitExit().Exited(0));
}

TEST(HarnessTest, WorkDirectoryFilesAndCleanEnvironment) {
  ::setenv("ZBX_HARNESS_LEAK", "1", 1);
  // Kept outside the block so the path can still be tested once the destructor has removed the
  // directory.
  std::string work_dir;
  {
    DoorProcess door;
    work_dir = door.work_dir();
    ASSERT_TRUE(door.WriteFile("sub/data.txt", std::string("a\0b", 3)));
    DoorOptions o = Shell(
        "cat sub/data.txt >&3; echo \"[$TASK][$ZBX_HARNESS_LEAK][$TERM]\" >&3;"
        " echo made > out.txt; echo to-stdout; echo to-stderr >&2",
        CallerLink::kSocket);
    o.env = {{"TASK", "7"}};
    ASSERT_TRUE(door.Start(o)) << door.error();
    EXPECT_TRUE(door.WaitExit().Exited(0));
    // Fifteen bytes: three from the file with its NUL, "[7]", "[]", "[dumb]" and the newline. The
    // empty pair shows that the variable set in this process did not reach the child, while TERM
    // comes from the harness.
    EXPECT_EQ(door.output(), std::string("a\0b[7][][dumb]\n", 15));
    EXPECT_EQ(door.ReadFile("out.txt"), "made\n");
    EXPECT_TRUE(door.Exists("out.txt"));
    EXPECT_FALSE(door.Exists("missing"));
    EXPECT_EQ(door.StdoutLog(), "to-stdout\n");
    EXPECT_EQ(door.StderrLog(), "to-stderr\n");
  }
  ::unsetenv("ZBX_HARNESS_LEAK");
  EXPECT_FALSE(std::filesystem::exists(work_dir));
}

TEST(HarnessTest, StartFailsClearlyForAMissingBinary) {
  DoorProcess door;
  DoorOptions o;
  o.binary = "/nonexistent/zbx";
  EXPECT_FALSE(door.Start(o));
  // The exec failure has to travel back from the child side to Start for this text to appear in
  // error().
  EXPECT_NE(door.error().find("No such file or directory"), std::string::npos)
      << door.error();
  EXPECT_FALSE(door.running());
}

TEST(HarnessTest, PtyIsTheControllingTerminalOfTheGivenSize) {
  struct Case {
    int rows, cols;
    const char* size;
  };
  for (const Case& c : {Case{25, 80, "25 80"}, Case{20, 60, "20 60"}}) {
    DoorProcess door;
    // Opening /dev/tty works only with a controlling terminal, and as the last command it also
    // decides the exit status.
    DoorOptions o = Shell(
        "test -t 0 && test -t 1 && echo tty:yes; stty size; "
        "exec 4</dev/tty && echo ctty:yes",
        CallerLink::kConsole);
    o.rows = c.rows;
    o.cols = c.cols;
    ASSERT_TRUE(door.Start(o)) << door.error();
    EXPECT_TRUE(door.WaitExit().Exited(0));
    const std::string text = door.console_screen().Text();
    EXPECT_NE(text.find("tty:yes"), std::string::npos) << text;
    EXPECT_NE(text.find(c.size), std::string::npos) << text;
    EXPECT_NE(text.find("ctty:yes"), std::string::npos) << text;
  }
}

TEST(HarnessTest, SocketChildHasNoTerminalAndTheHandleItWasGiven) {
  DoorProcess door;
  // The open of /dev/tty is tried in a subshell because a failed redirection on ":" may end the
  // shell that runs it.
  DoorOptions o = Shell(
      "if [ -t 0 ] || [ -t 1 ] || (: </dev/tty) 2>/dev/null; then echo has;"
      " else echo \"none $*\"; fi >&9",
      CallerLink::kSocket);
  o.handle_fd = 9;
  ASSERT_TRUE(door.Start(o)) << door.error();
  EXPECT_TRUE(door.ReadUntil("none -HANDLE 9"));
  EXPECT_TRUE(door.WaitExit().Exited(0));
}

TEST(HarnessTest, ConsoleScreenShowsRowsColoursAndResizes) {
  DoorProcess door;
  // The cursor move counts from 1, so "5;10" is row 4, column 9 in CellAt. "xyz" fills columns 9
  // to 11, a space follows, and the three octal bytes are the UTF-8 of U+2588 at column 13.
  DoorOptions o = Shell(
      "printf 'abc\\033[5;10H\\033[1;33;44mxyz\\033[0m \\342\\226\\210'; "
      "read k; stty size",
      CallerLink::kConsole);
  ASSERT_TRUE(door.Start(o)) << door.error();
  ASSERT_TRUE(door.ConsoleShows("xyz"));
  const ConsoleScreen& s = door.console_screen();
  EXPECT_EQ(s.RowText(0), "abc");
  EXPECT_EQ(s.RowText(4), "         xyz \u2588");
  const ConsoleCell x = s.CellAt(4, 9);
  EXPECT_EQ(x.text, "x");
  // Bold is held apart from the colour, so the index stays 3 instead of becoming 11.
  EXPECT_EQ(x.fg.index, 3);  // yellow, bold
  EXPECT_TRUE(x.bold);
  EXPECT_EQ(x.bg.index, 4);
  EXPECT_EQ(s.CellAt(4, 13).bg.index, -1);  // after the reset
  // The script is blocked in read, so resizing before sending the newline ensures that stty
  // reports the new size.
  ASSERT_TRUE(door.ResizeConsole(30, 100));
  ASSERT_TRUE(door.Send("\n"));
  EXPECT_TRUE(door.ConsoleShows("30 100"));
  EXPECT_TRUE(door.WaitExit().Exited(0));
}

TEST(HarnessTest, SysopKeysReachTheConsoleBesideASocketCaller) {
  DoorProcess door;
  DoorOptions o = Shell("read k </dev/tty; echo \"console:$k\" >&3",
                        CallerLink::kSocket);
  // Adds a terminal beside the socket: the key arrives through /dev/tty and the answer leaves on
  // descriptor 3, so a mix-up of the two channels would fail the test.
  o.pty = true;
  ASSERT_TRUE(door.Start(o)) << door.error();
  ASSERT_TRUE(door.SendConsole("z\n"));
  EXPECT_TRUE(door.ReadUntil("console:z"));
  EXPECT_TRUE(door.WaitExit().Exited(0));
}

TEST(HarnessTest, ClosingTheConsoleCallerHangsUp) {
  DoorProcess door;
  // With exec, sleep takes over the shell's process and gets the terminal's hang-up directly,
  // dying of SIGHUP by default.
  ASSERT_TRUE(door.Start(Shell("echo ready; exec sleep 30",
                               CallerLink::kConsole)));
  ASSERT_TRUE(door.ConsoleShows("ready"));
  door.CloseCallerSide();
  const ExitResult r = door.WaitExit();
  EXPECT_EQ(r.how, ExitResult::How::kSignaled) << Describe(r);
  EXPECT_EQ(r.signal, SIGHUP);
}

TEST(HarnessTest, DestructorKillsTheGroupAndReaps) {
  pid_t child = -1;
  pid_t grandchild = -1;
  {
    DoorProcess door;
    ASSERT_TRUE(door.Start(
        Shell("sleep 30 & echo \"$!.\" >&3; wait", CallerLink::kSocket)));
    // The dot marks the end of the process id, so a partly received number is never parsed; stoi
    // stops at it.
    ASSERT_TRUE(door.ReadUntil("."));
    grandchild = std::stoi(door.output());
    child = door.pid();
  }
  // ECHILD means that the destructor has already reaped the child. The grandchild was never ours
  // to wait for, so it is polled instead, for about a second.
  EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The orphaned sleep dies of its SIGKILL (a zombie until init reaps it).
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = IsGone(grandchild);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(gone) << "process " << grandchild << " survived";
}

}  // namespace
}  // namespace test_support
