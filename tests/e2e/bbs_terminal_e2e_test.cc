// A BBS run in the foreground of a terminal (Synchronet's sbbs, measured)
// starts a socket door whose controlling terminal is the BBS's own: the
// door must not draw its console there nor read the sysop's keys meant for
// the BBS, unless door.cfg's LocalConsole says so; -CHECK says which, and
// whether the door negotiates telnet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;

std::string SocketDrop() {
  return test_support::ReadBytes(
      std::string(ZBX_SOURCE_DIR) +
      "/tests/data/dropfiles/bbs/synchronet_DOOR32.SYS.socket");
}

// The door as sbbs in the foreground starts a socket door: the DOOR32.SYS
// handle 14, sbbs's terminal as the door's, `cfg` as door.cfg.
void StartOnTheBbsTerminal(DoorProcess& door, const std::string& cfg,
                           std::vector<std::string> extra = {}) {
  ASSERT_TRUE(door.CopyScreenFiles());
  ASSERT_TRUE(door.WriteFile(
      "player.lst", test_support::PlayerRecord("Vela Drift", "Lena Sokol")));
  ASSERT_TRUE(door.WriteFile("node1/DOOR32.SYS", SocketDrop()));
  if (!cfg.empty()) {
    ASSERT_TRUE(door.WriteFile("door.cfg", cfg));
  }
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.pass_handle = false;
  options.handle_fd = 14;
  options.pty = true;
  options.args = {"-D", door.PathOf("node1/")};
  options.args.insert(options.args.end(), extra.begin(), extra.end());
  ASSERT_TRUE(door.Start(options)) << door.error();
}

TEST(BbsTerminalE2eTest, ASocketDoorLeavesTheBbsTerminalAlone) {
  DoorProcess door;
  StartOnTheBbsTerminal(door, "");
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000));
  // The BBS's sysop presses a key on its console: it is not the door's.
  ASSERT_TRUE(door.SendConsole("\x1bh"));
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  ASSERT_TRUE(door.Send("q"));
  EXPECT_TRUE(door.WaitExit().Exited(0));
  // Only the terminal's own echo of the sysop's key: no screen, no mirror.
  EXPECT_EQ(door.console_output().find("\x1b["), std::string::npos)
      << "drawn on the BBS's terminal: " << door.console_output();
  EXPECT_EQ(door.console_output().find("Lena Sokol"), std::string::npos);
}

TEST(BbsTerminalE2eTest, LocalConsoleYesOpensItThere) {
  DoorProcess door;
  StartOnTheBbsTerminal(door, "LocalConsole Yes\r\n");
  EXPECT_TRUE(door.ConsoleShows("Lena Sokol", 5000));
  ASSERT_TRUE(door.SendConsole("\x1bh"));  // the sysop's hang-up
  EXPECT_TRUE(door.WaitExit().Exited(2));
}

// -CHECK on the same terminal and socket prints both decisions.
TEST(BbsTerminalE2eTest, CheckSaysWhatTheDoorWillDo) {
  const struct {
    const char* cfg;
    const char* telnet;
    const char* console;
  } cases[] = {
      {"", "Telnet: the door sends no requests, answers the caller's",
       "Console: none (the caller is on a socket a BBS handed over"},
      {"Telnet Yes\r\nLocalConsole Yes\r\n",
       "Telnet: the door negotiates character mode (Telnet Yes",
       "Console: the terminal the door was started in, with the sysop keys "
       "(from LocalConsole in door.cfg)"},
      {"Telnet No\r\nLocalConsole No\r\n", "Telnet: none, plain bytes",
       "Console: none (LocalConsole No"},
  };
  for (const auto& c : cases) {
    DoorProcess door;
    StartOnTheBbsTerminal(door, c.cfg, {"-CHECK"});
    door.WaitExit();
    const std::string& out = door.console_output();
    EXPECT_NE(out.find(c.telnet), std::string::npos) << c.cfg << out;
    EXPECT_NE(out.find(c.console), std::string::npos) << c.cfg << out;
  }
  // Behind inetd (no drop file) the door is the telnet end.
  DoorProcess inetd;
  ASSERT_TRUE(inetd.CopyScreenFiles());
  DoorOptions options;
  options.pty = true;
  options.args = {"-CHECK", "-B", "38400", "-P", "1", "-USERNAME", "Guest"};
  ASSERT_TRUE(inetd.Start(options)) << inetd.error();
  inetd.WaitExit();
  EXPECT_NE(inetd.console_output().find(
                "Telnet: the door negotiates character mode (no drop file"),
            std::string::npos)
      << inetd.console_output();
}

}  // namespace
