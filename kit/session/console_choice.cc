/*
 * Settles whether a console opens through a chain of early returns: the first rule that matches
 * decides and words the reason, so the order of the tests is their precedence.
 */
#include "kit/session/console_choice.h"

namespace kit {

ConsoleChoice ChooseConsole(const ConsoleFacts& f) {
  // A local call is settled wholly in this block, so neither -SILENT nor LocalConsole No can reach
  // it.
  if (f.local_call) {
    if (!f.door_has_terminal) {
      return {false, true,
              "Local mode needs a terminal to run in; start the door from one.",
              {}};
    }
    if (!f.terminal_unfit.empty()) return {false, true, f.terminal_unfit, {}};
    return {true, false, "the terminal the door runs in", {}};
  }
  if (f.silent) return {false, false, "none (-SILENT)", {}};
  if (!f.door_has_terminal) {
    return {false, false, "none (no terminal of its own)", {}};
  }
  if (f.caller_on_terminal) {
    return {false, false,
            "none (the door's terminal is the caller's channel)", {}};
  }
  if (f.setting == AutoSwitch::kNo) {
    return {false, false, "none (LocalConsole No in door.cfg)", {}};
  }
  // Yes passes this test even with a BBS socket and goes on to the fitness check.
  if (f.setting == AutoSwitch::kAuto && f.bbs_socket) {
    return {false, false,
            "none (the caller is on a socket a BBS handed over, and the "
            "terminal is the BBS's; LocalConsole Yes opens it)",
            {}};
  }
  // Comes after the other refusals, so `warning` is filled only when unfitness alone stops the
  // console.
  if (!f.terminal_unfit.empty()) {
    return {false, false,
            "none, the door goes on without one: " + f.terminal_unfit,
            f.terminal_unfit};
  }
  return {true, false,
          "the terminal the door was started in, with the sysop keys", {}};
}

}  // namespace kit
