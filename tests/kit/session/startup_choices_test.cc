// The two start-up rules a sysop must be able to predict: when the door
// speaks telnet on a socket, and when it opens the local console.
#include <gtest/gtest.h>

#include "kit/session/console_choice.h"
#include "kit/session/telnet_choice.h"

namespace kit {
namespace {

TEST(StartupChoicesTest, TelnetOnlyWhereTheDoorIsTheFirstProgram) {
  const struct {
    AutoSwitch setting;
    bool bbs_dropfile;
    TelnetRole role;
  } cases[] = {
      {AutoSwitch::kAuto, false, TelnetRole::kNegotiate},   // inetd, systemd
      {AutoSwitch::kAuto, true, TelnetRole::kAnswerOnly},   // a BBS's socket
      {AutoSwitch::kYes, true, TelnetRole::kNegotiate},
      {AutoSwitch::kNo, false, TelnetRole::kNone},
  };
  for (const auto& c : cases) {
    const TelnetChoice got = ChooseTelnetRole(c.setting, c.bbs_dropfile);
    EXPECT_EQ(got.role, c.role) << int(c.setting) << c.bbs_dropfile;
    EXPECT_STRNE(got.why, "");
  }
}

TEST(StartupChoicesTest, TheConsoleNeverTakesATerminalThatIsNotTheDoors) {
  ConsoleFacts own;  // a terminal of the door's own, caller on a serial line
  own.door_has_terminal = true;
  ConsoleFacts bbs_socket = own;
  bbs_socket.bbs_socket = true;
  ConsoleFacts callers = own;
  callers.caller_on_terminal = true;
  ConsoleFacts silent = own;
  silent.silent = true;
  ConsoleFacts none;
  ConsoleFacts local;
  local.local_call = true;
  local.door_has_terminal = true;
  const struct {
    const char* name;
    ConsoleFacts facts;
    AutoSwitch setting;
    bool open;
  } cases[] = {
      {"own terminal", own, AutoSwitch::kAuto, true},
      {"own terminal, No", own, AutoSwitch::kNo, false},
      {"the BBS's terminal", bbs_socket, AutoSwitch::kAuto, false},
      {"the BBS's terminal, Yes", bbs_socket, AutoSwitch::kYes, true},
      {"the caller's terminal, Yes", callers, AutoSwitch::kYes, false},
      {"-SILENT, Yes", silent, AutoSwitch::kYes, false},
      {"no terminal, Yes", none, AutoSwitch::kYes, false},
      {"local mode, No", local, AutoSwitch::kNo, true},
  };
  for (const auto& c : cases) {
    ConsoleFacts facts = c.facts;
    facts.setting = c.setting;
    const ConsoleChoice got = ChooseConsole(facts);
    EXPECT_EQ(got.open, c.open) << c.name;
    EXPECT_FALSE(got.why.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kit
