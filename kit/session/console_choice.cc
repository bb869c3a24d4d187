#include "kit/session/console_choice.h"

namespace kit {

ConsoleChoice ChooseLocalConsole(AutoSwitch setting,
                                 const ConsoleFacts& facts) {
  if (facts.local_mode) {
    return {facts.has_terminal, facts.has_terminal
                                    ? "local mode: the console is the caller"
                                    : "local mode, but there is no terminal"};
  }
  if (!facts.has_terminal) return {false, "no terminal of its own"};
  if (facts.terminal_is_callers) {
    return {false, "the door's terminal is the caller's channel"};
  }
  if (facts.silent) return {false, "-SILENT"};
  switch (setting) {
    case AutoSwitch::kYes:
      return {true, "LocalConsole Yes in the configuration"};
    case AutoSwitch::kNo:
      return {false, "LocalConsole No in the configuration"};
    case AutoSwitch::kAuto:
      break;
  }
  if (facts.bbs_socket) {
    return {false,
            "the caller is on a socket a BBS handed over, and the terminal "
            "is the BBS's; LocalConsole Yes opens it"};
  }
  return {true, "the terminal the door was started in"};
}

}  // namespace kit
