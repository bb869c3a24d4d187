// Whether the door opens the sysop's local console on its terminal: the
// one decision, shared by start-up and the set-up check.
#ifndef ZBX_KIT_SESSION_CONSOLE_CHOICE_H_
#define ZBX_KIT_SESSION_CONSOLE_CHOICE_H_

#include "settings/config/auto_switch.h"

namespace kit {

// What start-up knows when it decides.
struct ConsoleFacts {
  bool local_mode = false;  // -L or a local call: the console is the caller
  bool silent = false;      // -SILENT
  bool has_terminal = false;  // /dev/tty opens: a controlling terminal
  // That terminal is the caller's channel (sshd, a stdio door on a pty).
  bool terminal_is_callers = false;
  // The caller is on a socket a BBS handed over (a drop file came with it).
  bool bbs_socket = false;
};

struct ConsoleChoice {
  bool open = false;
  const char* why = "";  // for -CHECK: the rule that chose it
};

// `setting`: door.cfg's LocalConsole. In local mode the console is the
// caller and opens whatever the setting says; a terminal that is the
// caller's never carries one. Auto: a BBS that serves callers on sockets
// is a server running on its own terminal (in the foreground, that
// terminal shows its log and takes the sysop's keys), so a door it hands a
// socket opens none there; any other door with a terminal of its own opens
// it. Yes opens it wherever there is such a terminal, No never. Pure.
ConsoleChoice ChooseLocalConsole(AutoSwitch setting, const ConsoleFacts& facts);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CONSOLE_CHOICE_H_
