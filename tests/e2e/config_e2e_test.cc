// The configuration file as a sysop meets it: the door runs as its own
// process with the caller on a socket, started from a BBS's node directory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "data/profile_record.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

constexpr const auto& kArt = test_support::kScreenFiles;

std::string Roster() {
  return test_support::PlayerRecord("Someone Else", "Eve Doe") +
         test_support::PlayerRecord("Captain Nova", "Bob Walker", 1);
}

class ConfigE2eTest : public testing::Test {
 protected:
  // Puts the game files and screen art into `dir` ("" = the work directory).
  void WriteGame(const std::string& dir) {
    const std::string prefix = dir.empty() ? "" : dir + "/";
    for (const char* art : kArt) ASSERT_TRUE(door_.CopyAsset(art, prefix + art));
    ASSERT_TRUE(door_.WriteFile(prefix + "player.lst", Roster()));
    ASSERT_TRUE(door_.WriteFile(
        prefix + "profile.lst",
        test_support::ProfileBytes(
            {test_support::MakeProfile("Captain Nova", {"Hello."}),
             test_support::MakeProfile("Stored Pilot",
                                       {"Stored in the door directory."})})));
  }

  const test_support::VtermScreen& Screen() { return door_.caller_screen(); }
  std::string NameBar() {
    std::string text = test_support::TextAt(Screen(), 0, 26, 25);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The rest of the page may still be on its way when the name shows.
  bool WaitForName(const std::string& name) {
    if (!door_.WaitFor([&] { return NameBar() == name; }, 5000)) return false;
    door_.WaitQuiet(150);
    return NameBar() == name;
  }
  std::string Why() {
    const std::string& out = door_.output();
    const std::string tail = out.substr(out.size() > 300 ? out.size() - 300 : 0);
    return "\ncaller got (last 300): " + testing::PrintToString(tail) +
           "\nstdout: " + door_.StdoutLog() + "\nstderr: " + door_.StderrLog();
  }

  // From the start to the profile screen: only a caller the roster knows
  // gets there.
  void EnterProfileScreen() {
    ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }))
        << "no splash" << Why();
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000))
        << "no title screen" << Why();
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(WaitForName("Default Dude")) << Why();
  }

  void QuitAndExpectExit0() {
    ASSERT_TRUE(door_.Send("q"));
    EXPECT_TRUE(door_.ReadUntil("Take care!  We'll see you soon....")) << Why();
    const test_support::ExitResult result = door_.WaitExit();
    EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result) << Why();
  }

  test_support::DoorProcess door_;
};

TEST_F(ConfigE2eTest, NamedConfigFileMissing) {
  ASSERT_TRUE(door_.Start({"-C", "C:\\BBS\\NOWHERE.CFG", "-B", "38400", "-P",
                           "1", "-USERNAME", "Bob", "Walker"}))
      << door_.error();
  const test_support::ExitResult result = door_.WaitExit();
  EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result) << Why();
  EXPECT_EQ(door_.StdoutLog(),
            "Zembrayl 32 bit IGM - Profile: Unable to access configuration "
            "file.\nUse the -HELP command line option for help, or -LOCAL "
            "for local mode.\n");
  EXPECT_EQ(door_.output(), "") << "nothing may reach the caller";
  EXPECT_FALSE(door_.Exists("ZBX.LOG")) << "the door never started";
}

TEST_F(ConfigE2eTest, DoorDirHoldsTheGameFilesAndIsLeftAtExit) {
  WriteGame("game");
  ASSERT_TRUE(door_.WriteFile("door.cfg", "DoorDir game\\   ; the door's files\n"));
  ASSERT_TRUE(door_.WriteFile("DOOR.SYS", test_support::DoorSysFor("Bob Walker")));
  // Back-dated, so that its write-back at exit shows in its time.
  const auto old_time = std::filesystem::file_time_type::clock::now() -
                        std::chrono::hours(24 * 365);
  std::filesystem::last_write_time(door_.PathOf("DOOR.SYS"), old_time);
  ASSERT_TRUE(door_.Start(test_support::DoorOptions{})) << door_.error();
  EnterProfileScreen();
  // A profile that only game/profile.lst holds.
  ASSERT_TRUE(door_.Send("\x1b[C"));
  EXPECT_TRUE(WaitForName("Stored Pilot")) << Why();
  QuitAndExpectExit0();
  // The log stays where the door started; the drop file is written back
  // after the door has returned from its directory.
  EXPECT_TRUE(door_.Exists("ZBX.LOG"));
  EXPECT_FALSE(door_.Exists("game/ZBX.LOG"));
  std::error_code ec;
  EXPECT_GT(std::filesystem::last_write_time(door_.PathOf("DOOR.SYS"), ec),
            old_time + std::chrono::hours(1))
      << "DOOR.SYS not written back where it was found";
  EXPECT_FALSE(door_.Exists("game/DOOR.SYS"));
}

TEST_F(ConfigE2eTest, CustomDropFileNamesTheCaller) {
  WriteGame("");
  ASSERT_TRUE(door_.WriteFile(
      "door.cfg",
      "CustomFileName caller.txt\n"
      "CustomFileLine ComPort\nCustomFileLine ModemBPS\n"
      "CustomFileLine UserFirstName\nCustomFileLine UserLastName\n"
      "CustomFileLine MinutesLeft\n"));
  const std::string custom = "1\r\n38400\r\nbOB\r\nwALKER\r\n25\r\n";
  ASSERT_TRUE(door_.WriteFile("bbs/CALLER.TXT", custom));
  // A standard drop file for somebody else: not looked at once the custom
  // one is read, or the roster would not know the caller.
  ASSERT_TRUE(door_.WriteFile("DOOR.SYS", test_support::DoorSysFor("Nobody Known")));
  test_support::DoorOptions options;
  options.args = {"-D", "bbs"};
  ASSERT_TRUE(door_.Start(options)) << door_.error();
  EnterProfileScreen();
  QuitAndExpectExit0();
  EXPECT_EQ(door_.ReadFile("bbs/CALLER.TXT"), custom) << "never written back";
  EXPECT_EQ(door_.output().find("Player not found!"), std::string::npos);
}

TEST_F(ConfigE2eTest, DoorDirThatCannotBeEnteredSendsTheCallerBack) {
  WriteGame("");
  ASSERT_TRUE(door_.WriteFile("door.cfg", "DoorDir D:\\NO\\SUCH\\DIR\n"));
  ASSERT_TRUE(door_.Start({"-B", "38400", "-P", "1", "-USERNAME", "Bob",
                           "Walker"}))
      << door_.error();
  // Going on from the start-up directory would make a second profile store:
  // the caller is told and sent back, the log says why.
  EXPECT_TRUE(door_.ReadUntil("This door cannot find its files", 5000)) << Why();
  const test_support::ExitResult result = door_.WaitExit();
  EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result) << Why();
  const std::string log = door_.ReadFile("ZBX.LOG");
  EXPECT_NE(log.find("Unable to change to door directory D:\\NO\\SUCH\\DIR"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Exiting door with errorlevel 0"), std::string::npos)
      << log;
  EXPECT_EQ(door_.output().find("Default Dude"), std::string::npos);
}

}  // namespace
