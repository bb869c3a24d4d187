// The directories a Linux BBS gives the door: node and door directories
// with long paths, and directories the BBS owns, where the door may write
// its files but not put new ones beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings/dropfile/drop_text.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/refusing_dir.h"

namespace {

using test_support::DoorProcess;

constexpr const char* kFarewell = "Take care!  We'll see you soon....";

std::string DropFixture(const std::string& name) {
  return test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                                 "/tests/data/dropfiles/" + name);
}

// DOOR.SYS of a caller at 38400 bps: the fixture's 2400 would take half a
// minute to bring the screens, paced to the link.
std::string FastDoorSys() {
  std::string bytes = DropFixture("door_gap_52.sys");
  const std::size_t speed = bytes.find("\r\n2400\r\n");
  if (speed != std::string::npos) bytes.replace(speed, 10, "\r\n38400\r\n");
  return bytes;
}

// A directory name under the work directory that makes its full path
// exactly `length` characters.
std::string NameForLength(const DoorProcess& door, const std::string& lead,
                          std::size_t length) {
  const std::size_t used = door.work_dir().size() + 1 + lead.size();
  return lead + std::string(length > used ? length - used : 1, 'n');
}

class DoorDirsE2eTest : public testing::Test {
 protected:
  // The game's files in `dir` (relative to the work directory); the
  // roster holds DOOR.SYS's caller, Rick Greer.
  void InstallGame(const std::string& dir) {
    for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                            "prline.ans", "prline2.ans"}) {
      ASSERT_TRUE(door_.CopyAsset(art, dir + "/" + art));
    }
    ASSERT_TRUE(door_.WriteFile(
        dir + "/player.lst",
        test_support::PlayerRecord("Captain Nova", "Rick Greer", 1)));
    ASSERT_TRUE(door_.WriteFile(dir + "/profile.lst", ""));
  }

  void EnterProfileScreen() {
    ASSERT_TRUE(
        door_.WaitFor([&] { return door_.output().size() > 200; }, 5000))
        << "no splash: " << door_.StderrLog() << door_.ReadFile("ZBX.LOG");
    ASSERT_EQ(door_.output().find("Player not found!"), std::string::npos);
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000));
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("profile registry", 5000));
  }

  void Quit() {
    ASSERT_TRUE(door_.Send("q"));
    EXPECT_TRUE(door_.ReadUntil(kFarewell, 5000));
    const test_support::ExitResult r = door_.WaitExit();
    EXPECT_TRUE(r.Exited(0)) << test_support::Describe(r) << door_.StderrLog();
  }

  // DOOR.SYS after the run: every line as before but the time left.
  void ExpectTimeLeftWrittenBack(const std::string& name) {
    const std::string bytes = door_.ReadFile(name);
    const kit::DropLines after(bytes);
    ASSERT_EQ(after.count(), 52) << name;
    const std::string minutes(after.Line(19));
    EXPECT_TRUE(minutes == "126" || minutes == "125") << minutes;
  }

  DoorProcess door_;
};

// How the door learns where the node's drop file is.
enum class Via { kDashDDirectory, kDashDFile, kBbsDir };

class LongPathsE2eTest : public DoorDirsE2eTest,
                         public testing::WithParamInterface<Via> {};

TEST_P(LongPathsE2eTest, TwoHundredCharacterDirectoriesAreFound) {
  const Via via = GetParam();
  {
    const std::string node = NameForLength(door_, "node7-", 200);
    const std::string game = NameForLength(door_, "game-", 200);
    ASSERT_EQ(door_.PathOf(node).size(), 200u);
    ASSERT_EQ(door_.PathOf(game).size(), 200u);
    InstallGame(game);
    ASSERT_TRUE(
        door_.WriteFile(node + "/DOOR.SYS", FastDoorSys()));
    std::string config = "DoorDir " + door_.PathOf(game) + "\n";
    std::vector<std::string> args;
    switch (via) {
      case Via::kDashDDirectory:
        args = {"-D", door_.PathOf(node)};
        break;
      case Via::kDashDFile:
        args = {"-D", door_.PathOf(node + "/DOOR.SYS")};
        break;
      case Via::kBbsDir:
        config += "BBSDir " + door_.PathOf(node) + "/\n";
        break;
    }
    ASSERT_TRUE(door_.WriteFile("door.cfg", config));
    ASSERT_TRUE(door_.Start(args)) << door_.error();
    EnterProfileScreen();
    if (HasFatalFailure()) return;
    Quit();
    ExpectTimeLeftWrittenBack(node + "/DOOR.SYS");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LongPathsE2eTest,
                         testing::Values(Via::kDashDDirectory, Via::kDashDFile,
                                         Via::kBbsDir),
                         [](const testing::TestParamInfo<Via>& info) {
                           switch (info.param) {
                             case Via::kDashDDirectory:
                               return "DashDDirectory";
                             case Via::kDashDFile:
                               return "DashDFile";
                             case Via::kBbsDir:
                               return "BbsDir";
                           }
                           return "Unknown";
                         });

TEST_F(DoorDirsE2eTest, DirectoriesThatRefuseNewFilesStillTakeTheSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for chattr +i";
  InstallGame("game");
  ASSERT_TRUE(
      door_.WriteFile("node1/DOOR.SYS", FastDoorSys()));
  ASSERT_TRUE(door_.WriteFile("door.cfg", "DoorDir game\n"));
  test_support::RefusingDir game(door_.PathOf("game"));
  test_support::RefusingDir node(door_.PathOf("node1"));
  if (!game.ok() || !node.ok()) GTEST_SKIP() << "no chattr +i here";
  ASSERT_TRUE(door_.Start({"-D", door_.PathOf("node1")})) << door_.error();
  EnterProfileScreen();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(door_.ReadUntil("EDIT", 5000));
  // The key that opens the line is used up. The rest is typed at once, while
  // the prompt may still be on its way: its "S" is type-ahead, no stop key.
  ASSERT_TRUE(door_.Send("xSaved where no new file may go\rQ"));
  ASSERT_TRUE(door_.ReadUntil("Your profile is stored.", 15000))
      << door_.ReadFile("ZBX.LOG");
  Quit();
  const std::vector<prf> saved =
      test_support::ParseProfiles(door_.ReadFile("game/profile.lst"));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_STREQ(saved[0].data[0].line, "Saved where no new file may go");
  ExpectTimeLeftWrittenBack("node1/DOOR.SYS");
  // One line says the save was not atomic; the drop file needs none.
  const std::string log = door_.ReadFile("ZBX.LOG");
  std::size_t lines = 0;
  for (std::size_t at = log.find("not atomically"); at != std::string::npos;
       at = log.find("not atomically", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_EQ(log.find("not written back"), std::string::npos) << log;
}

}  // namespace
