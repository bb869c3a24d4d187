// The sysop's trace (-TRACE FILE, TraceFile in door.cfg): the decisions a
// bug report needs, one line each with the deciding function first, and
// nothing at all when it is not asked for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

class TraceE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(door_.CopyScreenFiles());
    ASSERT_TRUE(door_.WriteFile(
        "player.lst", test_support::PlayerRecord("Captain Nova", "Bob Walker")));
    ASSERT_TRUE(door_.WriteFile("DOOR.SYS", test_support::DoorSysFor("Bob Walker")));
  }

  // Start to the profile screen and out again.
  void WalkInAndOut() {
    ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }));
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000));
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("Default Dude", 5000));
    ASSERT_TRUE(door_.Send("q"));
    EXPECT_TRUE(door_.WaitExit().Exited(0)) << door_.StderrLog();
  }

  // The trace's lines whose function is `func`.
  static std::vector<std::string> LinesOf(const std::string& trace,
                                          const std::string& func) {
    std::vector<std::string> found;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(func + ": ", 0) == 0) found.push_back(line);
    }
    return found;
  }

  test_support::DoorProcess door_;
};

TEST_F(TraceE2eTest, CommandLineTraceNamesEachDecision) {
  ASSERT_TRUE(door_.Start({"-TRACE", "trace.txt"})) << door_.error();
  WalkInAndOut();
  const std::string trace = door_.ReadFile("trace.txt");
  ASSERT_FALSE(trace.empty()) << door_.StderrLog();
  const std::vector<std::string> found = LinesOf(trace, "SearchDropDirectories");
  ASSERT_FALSE(found.empty()) << trace;
  EXPECT_NE(found.front().find("DOOR.SYS found in ./"), std::string::npos)
      << trace;
  EXPECT_FALSE(LinesOf(trace, "OpenCallerChannel").empty()) << trace;
  const std::vector<std::string> charset =
      LinesOf(trace, "ODSetUpCallerCharset");
  ASSERT_FALSE(charset.empty()) << trace;
  EXPECT_NE(charset.back().find("CP437"), std::string::npos) << trace;
  // The roster and the store are read under shared locks.
  bool shared_store = false;
  for (const std::string& line : LinesOf(trace, "OpenWithRetry")) {
    shared_store |= line.find("profile.lst shared lock: taken") !=
                    std::string::npos;
  }
  EXPECT_TRUE(shared_store) << trace;
  // Every line is whole: a function name first, the time and pid last.
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    EXPECT_NE(line.find(": "), std::string::npos) << line;
    EXPECT_EQ(line.back(), ']') << line;
  }
  // The log keeps its own lines only.
  EXPECT_EQ(door_.ReadFile("ZBX.LOG").find("SearchDropDirectories"),
            std::string::npos);
}

TEST_F(TraceE2eTest, DoorCfgTraceFileTraces) {
  ASSERT_TRUE(door_.WriteFile("door.cfg", "TraceFile cfg-trace.txt\n"));
  ASSERT_TRUE(door_.Start(test_support::DoorOptions{})) << door_.error();
  WalkInAndOut();
  EXPECT_FALSE(LinesOf(door_.ReadFile("cfg-trace.txt"), "OpenCallerChannel")
                   .empty());
}

TEST_F(TraceE2eTest, NoTraceUnlessAskedAndABadPathKeepsNoCallerOut) {
  ASSERT_TRUE(door_.Start({"-TRACE", "no/such/dir/trace.txt"}))
      << door_.error();
  WalkInAndOut();
  EXPECT_NE(door_.StderrLog().find("cannot open the trace file"),
            std::string::npos)
      << door_.StderrLog();
  EXPECT_FALSE(door_.Exists("trace.txt"));
}

}  // namespace
