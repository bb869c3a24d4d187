// The log file through the kit's calls, on a fixed clock in a scratch
// directory: one block per run, the closing entries, and the ways a log can
// be off or out of reach.
#include "kit/session/log.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "gtest/gtest.h"
#include "kit/session/kit_state.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::FakeClock;
using test_support::TempDir;

constexpr char kProgram[] = "Zembrayl 32 bit IGM - Profile";
constexpr char kHeader1996[] =
    "\r\n----------  Tue 05 Mar 96, Zembrayl 32 bit IGM - Profile\r\n";

// Calendar seconds of a local date and time.
std::int64_t LocalTime(int year, int month, int day, int hour, int min,
                       int sec) {
  // std::tm counts years from 1900 and months from 0, so 5 March 1996 is stored as 96, 2, 5. The
  // -1 leaves daylight saving for mktime to work out; a fixed 0 or 1 could shift the hour, and the
  // expected texts hold wall clock times.
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}

// The log opens at the end of start-up: the kit has started.
class LogTest : public test_support::KitSessionTest {
 protected:
  // The order matters: the base fixture goes first, then the dated clock takes the place of its
  // clock, and od_control is cleared before the names are set. The defaults come last because they
  // fill only what is still empty. ZBX.LOG is a relative name, so the scratch directory has to be
  // entered before any test opens the log.
  void SetUp() override {
    KitSessionTest::SetUp();
    ASSERT_TRUE(dir_.ok());
    dir_.Enter();
    kit::ODState().clock = &dated_clock_;
    od_control = OdControl{};
    fixed_text::Assign(od_control.od_prog_name, kProgram);
    fixed_text::Assign(od_control.user_name, "Bob Smith");
    fixed_text::Assign(od_control.od_logfile_name, "ZBX.LOG");
    od_control.od_logfile = ODLogEnable;
    kit::ODFillLogDefaults(&od_control);
  }
  std::string Log() const { return dir_.Read("ZBX.LOG"); }

  TempDir dir_;
  // Time stands still until a test advances it, so entries can be compared as exact text, stamp
  // included.
  FakeClock dated_clock_{LocalTime(1996, 3, 5, 9, 5, 7)};
};

// Four hours on the clock turn 9:05:07 into 13:05:07, which also shows the hour padded with a
// space to two places. Closing at process end gives the plain last line, without an errorlevel.
TEST_F(LogTest, OneRunIsOneBlockWithCrLfLines) {
  ODLogEnable();
  dated_clock_.AdvanceMillis(std::int64_t{4} * 3600 * 1000);
  EXPECT_TRUE(od_log_write("Something happened"));
  kit::ODState().closing_at_process_end = true;
  kit::ODLogClose(0);
  EXPECT_EQ(Log(), std::string(kHeader1996) +
                       ">  9:05:07  Bob Smith entering door\r\n"
                       "> 13:05:07  Something happened\r\n"
                       "> 13:05:07  Exiting door\r\n");
}

// The header's year is the count since 1900, not its last two digits: 2024 gives 124, where 1996
// gives 96.
TEST_F(LogTest, HeaderYearAndNamesComeFromTheLocalDate) {
  FakeClock clock(LocalTime(2024, 7, 14, 23, 59, 58));
  kit::ODState().clock = &clock;
  ASSERT_TRUE(od_log_open());
  kit::ODLogClose(0);
  EXPECT_EQ(Log(),
            "\r\n----------  Sun 14 Jul 124, Zembrayl 32 bit IGM - Profile\r\n"
            "> 23:59:58  Bob Smith entering door\r\n"
            "> 23:59:58  Exiting door with errorlevel 0\r\n");
}

// Three things decide the closing line, in this order: the process end flag, then the exit reason,
// then the exit code. The code shows only when there is no reason, so kNone with 7 reads
// "errorlevel 7", while kTimeExpired with 3 names the time limit.
TEST_F(LogTest, ClosingEntryTellsHowTheRunEnded) {
  struct Case {
    bool at_process_end;
    kit::KitExit exit_reason;
    int exit_code;
    const char* last_entry;
  };
  using kit::KitExit;
  const Case cases[] = {
      {true, KitExit::kNone, 0, "Exiting door"},
      {true, KitExit::kTimeExpired, 3, "Exiting door"},  // process end wins
      {false, KitExit::kCarrierLost, 1, "Carrier lost, exiting door"},
      {false, KitExit::kSysopHangup, 2,
       "System operator terminating call, exiting door"},
      {false, KitExit::kTimeExpired, 3,
       "User's time limit expired, exiting door"},
      {false, KitExit::kInactivity, 4,
       "User keyboard inactivity time limit exceeded, exiting door"},
      {false, KitExit::kReturnToBbs, 5,
       "System operator returning user to BBS, exiting door"},
      {false, KitExit::kNone, 0, "Exiting door with errorlevel 0"},
      {false, KitExit::kNone, 7, "Exiting door with errorlevel 7"},
      {false, KitExit::kNone, 6, "Exiting door with errorlevel 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_entry);
    // Each case needs a run of its own. The file is removed so that it holds one block, and the
    // log state is reset because a closed log refuses to open again.
    std::remove("ZBX.LOG");
    kit::ODState().log = {};
    kit::ODState().closing_at_process_end = c.at_process_end;
    kit::ODState().exit_reason = c.exit_reason;
    ASSERT_TRUE(od_log_open());
    EXPECT_TRUE(kit::ODState().log.live);
    kit::ODLogClose(c.exit_code);
    EXPECT_FALSE(kit::ODState().log.live);
    EXPECT_EQ(Log(), std::string(kHeader1996) +
                         ">  9:05:07  Bob Smith entering door\r\n"
                         ">  9:05:07  " +
                         c.last_entry + "\r\n");
  }
}

TEST_F(LogTest, EventWriterWritesKnownEventsOnly) {
  // The reason is longer than its line may be. The text after the time stamp stops at 67
  // characters, of which "Reason for chat: " takes 17, so 50 of the 70 letters are left and
  // nothing of the tail.
  fixed_text::Assign(od_control.user_reasonforchat,
                     std::string(70, 'r') + "TAIL");
  ASSERT_TRUE(od_log_open());
  using kit::LogMessage;
  struct Case {
    LogMessage entry;
    bool written;
    std::string lines;
  };
  // Makes values that no enumerator needs to name: -1 lies below the first message index, and 14
  // follows 13, the highest index whose default text is checked further down. Both must be
  // refused, not used to look up a text.
  const auto outside = [](int index) { return LogMessage{index}; };
  const Case cases[] = {
      {LogMessage::kShellStart, true, ">  9:05:07  Invoking operating system shell\r\n"},
      {LogMessage::kShellEnd, true, ">  9:05:07  Returning from operating system shell\r\n"},
      {LogMessage::kChatStart, true, ">  9:05:07  Entering sysop chat mode\r\n"},
      {LogMessage::kChatEnd, true, ">  9:05:07  Terminating sysop chat mode\r\n"},
      {LogMessage::kUserPaging, true,
       ">  9:05:07  User paging system operator\r\n"
       ">  9:05:07  Reason for chat: " +
           std::string(67 - 17, 'r') + "\r\n"},
      {LogMessage::kEntering, true, ">  9:05:07  Bob Smith entering door\r\n"},
      {outside(-1), false, ""},
      {LogMessage::kChatReason, false, ""},
      {LogMessage::kExiting, false, ""},
      {outside(14), false, ""},
  };
  std::string expected =
      std::string(kHeader1996) + ">  9:05:07  Bob Smith entering door\r\n";
  // A refused event adds an empty string to the expected text, so the comparison of the whole file
  // at the end also catches an entry written despite a false result.
  for (const Case& c : cases) {
    EXPECT_EQ(kit::ODLogEvent(c.entry), c.written) << static_cast<int>(c.entry);
    expected += c.lines;
  }
  kit::ODLogClose(0);
  EXPECT_FALSE(kit::ODLogEvent(kit::LogMessage::kShellStart));  // not live after the closer
  expected += ">  9:05:07  Exiting door with errorlevel 0\r\n";
  EXPECT_EQ(Log(), expected);
}

// Opening is idempotent while the log is live: the write opens it, and the two calls after that
// add neither a header nor an entering line. The second close adds nothing either, and from then
// on both writing and opening fail.
TEST_F(LogTest, OneHeaderOneEnteringAndAtMostOneClosingPerRun) {
  ASSERT_TRUE(od_log_write("first"));  // opens the log itself
  ASSERT_TRUE(od_log_open());
  ODLogEnable();
  kit::ODLogClose(0);
  kit::ODLogClose(0);
  EXPECT_FALSE(od_log_write("after the end"));
  EXPECT_FALSE(od_log_open());  // closed for good
  EXPECT_EQ(Log(), std::string(kHeader1996) +
                       ">  9:05:07  Bob Smith entering door\r\n"
                       ">  9:05:07  first\r\n"
                       ">  9:05:07  Exiting door with errorlevel 0\r\n");
}

// Each entry is in the file as soon as it is made: `tail -f` shows who is
// on, and a door killed later leaves what it logged.
TEST_F(LogTest, AppendsEachEntryToTheFileAsItIsMade) {
  // The file is read while the log is still open, so an entry held back in a buffer until the
  // close would fail here. The earlier text must stay in front, as a run appends and does not
  // truncate.
  dir_.Write("ZBX.LOG", "earlier run\r\n");
  ASSERT_TRUE(od_log_open());
  EXPECT_EQ(Log(), "earlier run\r\n" + std::string(kHeader1996) +
                       ">  9:05:07  Bob Smith entering door\r\n");
  ASSERT_TRUE(od_log_write("at once"));
  EXPECT_TRUE(Log().ends_with(">  9:05:07  Bob Smith entering door\r\n"
                              ">  9:05:07  at once\r\n"));
  EXPECT_TRUE(kit::ODLogEvent(kit::LogMessage::kChatStart));
  EXPECT_TRUE(Log().ends_with("at once\r\n"
                              ">  9:05:07  Entering sysop chat mode\r\n"));
  kit::ODLogClose(0);
  EXPECT_TRUE(Log().ends_with("Exiting door with errorlevel 0\r\n"));
}

// Several nodes appending to one log at once: every line arrives whole, and
// each node's lines in the order it made them. (Through a buffered stream
// the lines were cut wherever a buffer filled, and mixed.)
TEST_F(LogTest, NodesSharingTheLogNeverMixInsideALine) {
  constexpr int kNodes = 4;
  constexpr int kEntries = 400;
  const std::string padding(90, '.');
  std::vector<pid_t> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on every path, so it never returns into the test runner or
    // runs the parent's exit handlers. Codes 2 and 3 tell a failed open from a failed write in the
    // status the parent prints.
    if (pid == 0) {
      fixed_text::Assign(od_control.user_name, "Node " + std::to_string(node));
      if (!od_log_open()) ::_exit(2);
      for (int k = 0; k < kEntries; ++k) {
        const std::string text = "node " + std::to_string(node) + " entry " +
                                 std::to_string(k) + " " + padding;
        if (!od_log_write(text.c_str())) ::_exit(3);
      }
      kit::ODLogClose(0);
      ::_exit(0);
    }
    nodes.push_back(pid);
  }
  for (const pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string log = Log();
  // Holds the entry number each node must show next. Nodes count from 1, so slot 0 stays unused.
  std::vector<int> next(kNodes + 1, 0);
  int lines = 0;
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = log.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without its end";
    const std::string line = log.substr(start, end - start);
    start = end + 2;
    ++lines;
    // Skips the four lines a node writes besides its entries: the empty line, the header, the
    // entering line and the closing one.
    if (line.empty() || line.starts_with("----------  ") ||
        line.ends_with(" entering door") ||
        line.ends_with("Exiting door with errorlevel 0")) {
      continue;
    }
    int node = 0;
    int entry = 0;
    // Room for the 127 characters sscanf may store and the terminating zero. The padding has no
    // spaces, so %s takes all 90 dots, and a line cut short or run into another shows up in the
    // comparison.
    char rest[128] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), ">  9:05:07  node %d entry %d %127s",
                          &node, &entry, rest),
              3)
        << line;
    ASSERT_TRUE(node >= 1 && node <= kNodes) << line;
    EXPECT_EQ(entry, next[node]) << line;
    EXPECT_EQ(rest, padding) << line;
    // Set from the entry just read, not counted up, so one missing entry is reported once and not
    // again on every later line of that node.
    next[node] = entry + 1;
  }
  // The order check cannot notice entries missing at the end of a node's run; this does.
  for (int node = 1; node <= kNodes; ++node) {
    EXPECT_EQ(next[node], kEntries) << "node " << node;
  }
  // Four nodes with 400 entries and 4 other lines each make 1616 lines.
  EXPECT_EQ(lines, kNodes * (kEntries + 4));
}

// To the program a disabled log looks like success, since opening and writing return true, but the
// event writer returns false. The directory must stay empty, so not even an empty file may be
// created.
TEST_F(LogTest, DisabledLogTouchesNoFile) {
  od_control.od_logfile_disable = 1;
  ODLogEnable();
  EXPECT_TRUE(od_log_open());
  EXPECT_TRUE(od_log_write("nothing"));
  EXPECT_FALSE(kit::ODLogEvent(kit::LogMessage::kShellStart));
  kit::ODLogClose(0);
  EXPECT_EQ(dir_.EntryCount(), 0);
}

// A failed open is reported through the return values and does not end the process. Closing a log
// that never went live must do nothing, and the missing directories are not created.
TEST_F(LogTest, UnreachableLogFileLeavesTheDoorRunning) {
  fixed_text::Assign(od_control.od_logfile_name, "no\\such\\dir\\ZBX.LOG");
  ODLogEnable();
  EXPECT_FALSE(od_log_open());
  EXPECT_FALSE(od_log_write("lost"));
  EXPECT_FALSE(kit::ODLogEvent(kit::LogMessage::kChatStart));
  EXPECT_FALSE(kit::ODState().log.live);
  kit::ODLogClose(1);
  EXPECT_EQ(dir_.EntryCount(), 0);
}

// The drive letter is dropped, backslashes separate directories, and ZBX.LOG finds the existing
// zbx.log. Reading the old text followed by a new header proves the append; the single entry
// proves that no file with the raw DOS name was made beside Logs.
TEST_F(LogTest, FileNameTakesDosPathsAndAnyCase) {
  ASSERT_EQ(::mkdir("Logs", 0755), 0);
  dir_.Write("Logs/zbx.log", "old\r\n");
  fixed_text::Assign(od_control.od_logfile_name, "C:Logs\\ZBX.LOG");
  ASSERT_TRUE(od_log_open());
  kit::ODLogClose(0);
  EXPECT_EQ(dir_.Read("Logs/zbx.log").rfind("old\r\n\r\n----------", 0), 0u);
  EXPECT_EQ(dir_.EntryCount(), 1);
}

// Filling works slot by slot: one text set by the program stays while its neighbours get their
// defaults. The second call shows that it can be repeated without replacing a log name set in
// between.
TEST(LogDefaultsTest, FillsOnlyWhatTheProgramLeftEmpty) {
  OdControl control{};
  control.od_logfile_messages[6] = "Shelling out";
  control.od_day[0] = "Dim";
  kit::ODFillLogDefaults(&control);
  EXPECT_STREQ(control.od_logfile_name, "DOOR.LOG");
  EXPECT_STREQ(control.od_logfile_messages[6], "Shelling out");
  EXPECT_STREQ(control.od_logfile_messages[0], "Carrier lost, exiting door");
  EXPECT_STREQ(control.od_logfile_messages[11], "%s entering door");
  EXPECT_STREQ(control.od_logfile_messages[13], "Exiting door");
  EXPECT_STREQ(control.od_day[0], "Dim");
  EXPECT_STREQ(control.od_day[6], "Sat");
  EXPECT_STREQ(control.od_month[0], "Jan");
  EXPECT_STREQ(control.od_month[11], "Dec");
  // Covers the slots not compared by text above, as a null pointer left in one would reach the
  // code that formats the entry.
  for (const char* m : control.od_logfile_messages) EXPECT_NE(m, nullptr);

  fixed_text::Assign(control.od_logfile_name, "ZBX.LOG");
  kit::ODFillLogDefaults(&control);
  EXPECT_STREQ(control.od_logfile_name, "ZBX.LOG");
}

}  // namespace
