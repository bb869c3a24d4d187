// The door started as BBSes start it: a drop file in the node directory or
// named with -D, a DOOR32.SYS that hands over a socket, and none at all.
// The caller must be found in player.lst by the name the drop file gives,
// and the drop file must be written back at exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/dropfile/drop_text.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;

std::string DropFixture(const std::string& name) {
  return test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                                 "/tests/data/dropfiles/" + name);
}

class DropFileE2eTest : public testing::Test {
 protected:
  // The screen files and a roster holding `bbs_name` as its second player.
  void Install(const std::string& bbs_name) {
    ASSERT_TRUE(door_.CopyScreenFiles());
    std::string roster = test_support::PlayerRecord("Someone Else", "Eve Doe");
    roster += test_support::PlayerRecord("Captain Nova", bbs_name, 1);
    ASSERT_TRUE(door_.WriteFile("player.lst", roster));
    ASSERT_TRUE(door_.WriteFile("profile.lst", ""));
  }

  // A found caller sees the splash, the title and the profile screen,
  // then quits.
  void RunFoundCallerToTheEnd() {
    ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }))
        << "no splash: " << door_.StdoutLog() << door_.StderrLog();
    EXPECT_EQ(door_.output().find("Player not found!"), std::string::npos);
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000))
        << "no title screen";
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("Default Dude", 5000)) << "no profile screen";
    for (int k = 0; k < 40 && !door_.ReadFor(150).empty(); ++k) {
    }
    ASSERT_TRUE(door_.Send("q"));
    // An AVATAR caller gets the four dots as one ^Y.
    EXPECT_TRUE(door_.ReadUntil("Take care!  We'll see you soon", 5000));
    const test_support::ExitResult r = door_.WaitExit();
    EXPECT_TRUE(r.Exited(0)) << test_support::Describe(r) << door_.StderrLog();
  }

  DoorProcess door_;
};

TEST_F(DropFileE2eTest, DorInfoInTheCurrentDirectory) {
  Install("Mary-Ann Smith");  // DORINFO1.DEF says MARY-ANN SMITH
  ASSERT_TRUE(door_.WriteFile("DORINFO1.DEF", DropFixture("dorinfo1_ra.def")));
  ASSERT_TRUE(door_.Start(DoorOptions{})) << door_.error();
  RunFoundCallerToTheEnd();
  EXPECT_EQ(door_.ReadFile("DORINFO1.DEF"), DropFixture("dorinfo1_ra.def"));
}

TEST_F(DropFileE2eTest, TaskPicksTheNodesDorInfo) {
  Install("Mary-Ann Smith");
  std::string other = DropFixture("dorinfo1_ra.def");
  other.replace(other.find("MARY-ANN"), 8, "SOMEBODY");
  ASSERT_TRUE(door_.WriteFile("node/DORINFO1.DEF", other));
  ASSERT_TRUE(door_.WriteFile("node/dorinfo5.def", DropFixture("dorinfo1_ra.def")));
  DoorOptions o;
  o.args = {"-D", door_.PathOf("node"), "-N", "3"};
  o.env = {{"TASK", "5"}};
  ASSERT_TRUE(door_.Start(o)) << door_.error();
  RunFoundCallerToTheEnd();
}

TEST_F(DropFileE2eTest, DoorSysNamedWithDIsWrittenBack) {
  Install("Rick Greer");
  // The fixture's caller is on at 2400 bps: the screens would take half a
  // minute to arrive, so this copy has them at 38400.
  std::string before = DropFixture("door_gap_52.sys");
  const std::size_t speed = before.find("\r\n2400\r\n");
  ASSERT_NE(speed, std::string::npos);
  before.replace(speed, 10, "\r\n38400\r\n");
  ASSERT_TRUE(door_.WriteFile("node7/door.sys", before));
  ASSERT_TRUE(door_.Start({"-D", door_.PathOf("node7/door.sys")}))
      << door_.error();
  RunFoundCallerToTheEnd();
  const std::string after = door_.ReadFile("node7/door.sys");
  const kit::DropLines old_lines(before);
  const kit::DropLines new_lines(after);
  ASSERT_EQ(new_lines.count(), 52);
  for (int i = 1; i <= 52; ++i) {
    if (i == 18 || i == 19) continue;
    EXPECT_EQ(new_lines.Line(i), old_lines.Line(i)) << "line " << i;
  }
  // A short run: the 126 minutes left, less at most one.
  const std::string minutes(new_lines.Line(19));
  EXPECT_TRUE(minutes == "126" || minutes == "125") << minutes;
  EXPECT_EQ(std::string(new_lines.Line(18)),
            std::to_string(std::stoi(minutes) * 60));
}

TEST_F(DropFileE2eTest, ExitInfoBesideDorInfoIsPatched) {
  Install("Mary-Ann Smith");
  const std::string record = DropFixture("exitinfo_ra2.bbs");
  ASSERT_TRUE(door_.WriteFile("node2/EXITINFO.BBS", record));
  ASSERT_TRUE(door_.WriteFile("node2/DORINFO1.DEF", DropFixture("dorinfo1_ra.def")));
  ASSERT_TRUE(door_.Start({"-D", door_.PathOf("node2")})) << door_.error();
  RunFoundCallerToTheEnd();
  const std::string after = door_.ReadFile("node2/EXITINFO.BBS");
  ASSERT_EQ(after.size(), record.size());
  EXPECT_EQ(after.substr(0, 1293), record.substr(0, 1293));
  EXPECT_EQ(after.substr(1295), record.substr(1295));
  const int minutes = static_cast<unsigned char>(after[1293]) |
                      static_cast<unsigned char>(after[1294]) << 8;
  EXPECT_TRUE(minutes == 75 || minutes == 74) << minutes;
}

TEST_F(DropFileE2eTest, Door32SysHandsOverTheSocket) {
  Install("James Coyle");
  const std::string door32 = DropFixture("door32_telnet.sys");  // handle 5
  ASSERT_TRUE(door_.WriteFile("node1/DOOR32.SYS", door32));
  DoorOptions o;
  o.args = {"-D", door_.PathOf("node1")};
  o.link = CallerLink::kSocket;
  o.pass_handle = false;
  o.handle_fd = 5;
  ASSERT_TRUE(door_.Start(o)) << door_.error();
  RunFoundCallerToTheEnd();
  EXPECT_EQ(door_.ReadFile("node1/DOOR32.SYS"), door32);
}

TEST_F(DropFileE2eTest, CallerMissingFromTheRoster) {
  Install("Somebody Else Entirely");
  ASSERT_TRUE(door_.WriteFile("CHAIN.TXT", DropFixture("chain_30_lines.txt")));
  ASSERT_TRUE(door_.Start(DoorOptions{})) << door_.error();
  EXPECT_TRUE(door_.ReadUntil("Player not found!", 5000)) << door_.StderrLog();
  ASSERT_TRUE(door_.ReadUntil("to continue", 5000));
  ASSERT_TRUE(door_.Send("\r"));
  EXPECT_TRUE(door_.WaitExit().Exited(0));
}

TEST_F(DropFileE2eTest, NoDropFile) {
  ASSERT_TRUE(door_.Start(std::vector<std::string>{}, CallerLink::kNone)) << door_.error();
  const test_support::ExitResult r = door_.WaitExit();
  EXPECT_TRUE(r.Exited(0)) << test_support::Describe(r);
  EXPECT_EQ(door_.StdoutLog(),
            "Zembrayl 32 bit IGM - Profile: Unable to read door information "
            "(drop) file.\n"
            "Use the -HELP command line option for help, or -LOCAL for local "
            "mode.\n");
}

// Help, the version and a command line the door cannot use end at once,
// before anything starts; only the version is a success.
TEST_F(DropFileE2eTest, HelpVersionAndBadValuesEndAtOnce) {
  const struct {
    std::string binary;
    std::vector<std::string> args;
    int code;
    const char* starts;
  } cases[] = {
      {ZBX_DOOR_BINARY, {"-?"}, 1,
       "AVALIABLE COMMAND LINE OPTIONS (Some can be overriden"},
      {ZBX_DOOR_BINARY, {"-LOCAL", "-NODE"}, 1,
       "Missing parameter for option: -NODE\n"},
      {ZBX_DOOR_BINARY, {"--version", "-LOCAL"}, 0,
       "Zembrayl 32 bit IGM - Profile 1.32\nCopyright"},
      {ZBX_DOOR_BINARY, {"-B", "2400", "-P", "999999"}, 1,
       "Serial port out of range for option: -P 999999 "},
      {ZBX_PROFILES_BINARY, {"--version"}, 0, "zbx-profiles 1.32\n"},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    DoorOptions o;
    o.binary = c.binary;
    o.args = c.args;
    o.link = CallerLink::kNone;
    ASSERT_TRUE(door.Start(o)) << door.error();
    const test_support::ExitResult r = door.WaitExit();
    EXPECT_TRUE(r.Exited(c.code)) << test_support::Describe(r) << " "
                                  << c.args[0];
    EXPECT_TRUE(door.StdoutLog().starts_with(c.starts)) << door.StdoutLog();
  }
}

}  // namespace
