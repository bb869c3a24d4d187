// ZBX.LOG end to end: each entry is on disk as it is made, so the sysop
// sees who is on, a killed door leaves what it logged, nodes sharing the
// log keep time order, and every save of profile.lst is there with its node.
#include <gtest/gtest.h>

#include <csignal>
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
using test_support::ExitResult;
using test_support::TextAt;

void WriteGame(DoorProcess& door) {
  std::string roster = test_support::PlayerRecord("Red Comet", "Bob Caller");
  roster += test_support::PlayerRecord("Blue Moon", "Ann Caller");
  ASSERT_TRUE(door.WriteFile("player.lst", roster));
  ASSERT_TRUE(door.WriteFile("profile.lst", ""));
  ASSERT_TRUE(door.CopyScreenFiles());
}

DoorOptions Caller(const std::string& first, int node) {
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.args = {"-B", "38400", "-P", "1", "-N", std::to_string(node),
                  "-USERNAME", first, "Caller"};
  return options;
}

// The entries' texts, without the time stamp ("> 13:05:07  "); the header
// lines as they are.
std::vector<std::string> Entries(const std::string& log) {
  std::vector<std::string> out;
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;
    out.push_back(line.starts_with(">") && line.size() > 12 ? line.substr(12)
                                                            : line);
  }
  return out;
}

// Through the splash and the title screen to the profile screen.
bool EnterProfileScreen(DoorProcess& door) {
  if (!door.ReadUntil("\xb2", 5000)) return false;
  if (!door.Send(" ") || !door.ReadUntil("press any key to enter", 5000)) {
    return false;
  }
  return door.Send(" ") && door.WaitFor([&] {
    return TextAt(door.caller_screen(), 0, 26, 12) == "Default Dude";
  });
}

TEST(LogE2eTest, TheLogShowsTheCallerWhileOnAndSurvivesKill9) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.Start(Caller("Bob", 1))) << door.error();
  ASSERT_TRUE(EnterProfileScreen(door)) << door.StderrLog();
  const std::vector<std::string> on = Entries(door.ReadFile("ZBX.LOG"));
  ASSERT_EQ(on.size(), 2u) << door.ReadFile("ZBX.LOG");
  EXPECT_TRUE(on[0].starts_with("----------  ")) << on[0];
  EXPECT_TRUE(on[0].ends_with(", Zembrayl 32 bit IGM - Profile")) << on[0];
  EXPECT_EQ(on[1], "Bob Caller entering door");

  door.Kill(SIGKILL);
  const ExitResult result = door.WaitExit(3000);
  EXPECT_EQ(result.how, ExitResult::How::kSignaled) << Describe(result);
  EXPECT_EQ(Entries(door.ReadFile("ZBX.LOG")), on);
}

// Two nodes with one log: each line lands when it happens, so the second
// node's arrival stands between the first one's arrival and its exit.
TEST(LogE2eTest, TwoNodesSharingTheLogKeepTimeOrder) {
  DoorProcess first;
  DoorProcess second;
  WriteGame(first);
  WriteGame(second);
  const std::string log = first.PathOf("ZBX.LOG");
  ASSERT_LT(log.size(), 80u) << "LogFileName takes 79 characters";
  ASSERT_TRUE(second.WriteFile("door.cfg", "LogFileName " + log + "\r\n"));

  ASSERT_TRUE(first.Start(Caller("Bob", 1))) << first.error();
  ASSERT_TRUE(EnterProfileScreen(first)) << first.StderrLog();
  ASSERT_TRUE(second.Start(Caller("Ann", 2))) << second.error();
  ASSERT_TRUE(EnterProfileScreen(second)) << second.StderrLog();
  ASSERT_TRUE(first.Send("q"));
  EXPECT_TRUE(first.WaitExit(5000).Exited(0));
  ASSERT_TRUE(second.Send("q"));
  EXPECT_TRUE(second.WaitExit(5000).Exited(0));

  std::vector<std::string> entries = Entries(first.ReadFile("ZBX.LOG"));
  ASSERT_EQ(entries.size(), 6u) << first.ReadFile("ZBX.LOG");
  EXPECT_TRUE(entries[0].starts_with("----------  "));
  EXPECT_EQ(entries[1], "Bob Caller entering door");
  EXPECT_TRUE(entries[2].starts_with("----------  "));
  EXPECT_EQ(entries[3], "Ann Caller entering door");
  EXPECT_EQ(entries[4], "Exiting door");
  EXPECT_EQ(entries[5], "Exiting door");
  EXPECT_FALSE(second.Exists("ZBX.LOG"));
}

// Every save is logged with its node: saved, and merged with what another
// node saved meanwhile.
TEST(LogE2eTest, EachSaveIsLoggedWithTheNode) {
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(door.Start(Caller("Bob", 3))) << door.error();
  ASSERT_TRUE(EnterProfileScreen(door)) << door.StderrLog();
  ASSERT_TRUE(door.Send("C"));
  ASSERT_TRUE(door.ReadUntil("EDIT", 5000));
  ASSERT_TRUE(door.Send("xHello\rQ"));
  ASSERT_TRUE(door.WaitFor([&] {
    return test_support::ParseProfiles(door.ReadFile("profile.lst")).size() ==
           1;
  }));
  ASSERT_TRUE(door.WaitFor([&] {
    return Entries(door.ReadFile("ZBX.LOG")).size() == 3;
  }));
  EXPECT_EQ(Entries(door.ReadFile("ZBX.LOG"))[2], "Node 3: profile.lst saved");
  door.ReadFor(500);

  // Another node adds two profiles; this caller saves again.
  std::vector<prf> others =
      test_support::ParseProfiles(door.ReadFile("profile.lst"));
  others.push_back(test_support::MakeProfile("Other Pilot", {"one"}));
  others.push_back(test_support::MakeProfile("Third Pilot", {"two"}));
  ASSERT_TRUE(door.WriteFile("profile.lst", test_support::ProfileBytes(others)));
  ASSERT_TRUE(door.Send("C"));
  ASSERT_TRUE(door.ReadUntil("EDIT", 5000));
  door.ReadFor(300);
  ASSERT_TRUE(door.Send("Q"));
  ASSERT_TRUE(door.WaitFor([&] {
    return Entries(door.ReadFile("ZBX.LOG")).size() == 4;
  }));
  EXPECT_EQ(Entries(door.ReadFile("ZBX.LOG"))[3],
            "Node 3: profile.lst saved, merged with 2 other changes");
  door.ReadFor(500);
  ASSERT_TRUE(door.Send("q"));
  EXPECT_TRUE(door.WaitExit(5000).Exited(0));
}

}  // namespace
