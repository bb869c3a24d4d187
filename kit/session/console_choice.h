// Whether the door opens a local console: the one rule, over facts found
// beforehand, so start-up and -CHECK decide alike.
#ifndef ZBX_KIT_SESSION_CONSOLE_CHOICE_H_
#define ZBX_KIT_SESSION_CONSOLE_CHOICE_H_

#include <string>

#include "settings/config/auto_switch.h"

namespace kit {

struct ConsoleFacts {
  bool local_call = false;          // the caller sits at the console
  bool silent = false;              // -SILENT (no effect on a local call)
  bool door_has_terminal = false;   // /dev/tty opens
  // The caller's channel is that terminal (sshd's pty as a stdio door's
  // stdin/stdout): the caller's screen, on which no console may draw.
  bool caller_on_terminal = false;
  std::string terminal_unfit;       // why its type or size will not do
  AutoSwitch setting = AutoSwitch::kAuto;  // door.cfg's LocalConsole
  // The caller is on a socket a BBS handed over with its drop file: such a
  // BBS is a server running on a terminal of its own (in the foreground,
  // its log and the sysop's keys for it), which the door must not take.
  bool bbs_socket = false;
};

struct ConsoleChoice {
  bool open = false;   // the console opens on the door's terminal
  bool fatal = false;  // a local call that cannot start: `why` says so
  std::string why;     // for the sysop, either way
  std::string warning;  // said on stderr when the door goes on without one
};

// A local call's console is the caller, whatever the setting; a terminal
// that is the caller's never carries one. Otherwise LocalConsole No: none;
// Yes: the door's terminal; Auto: the door's terminal unless a BBS handed
// the caller over on a socket. Pure.
[[nodiscard]] ConsoleChoice ChooseConsole(const ConsoleFacts& facts);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CONSOLE_CHOICE_H_
