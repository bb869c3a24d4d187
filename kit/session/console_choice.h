// Whether the door opens a local console: the one rule, over facts found
// beforehand, so start-up and -CHECK decide alike.
#ifndef ZBX_KIT_SESSION_CONSOLE_CHOICE_H_
#define ZBX_KIT_SESSION_CONSOLE_CHOICE_H_

#include <string>

namespace kit {

struct ConsoleFacts {
  bool local_call = false;          // the caller sits at the console
  bool silent = false;              // -SILENT (no effect on a local call)
  bool door_has_terminal = false;   // /dev/tty opens
  // The caller's channel is that terminal (sshd's pty as a stdio door's
  // stdin/stdout): the caller's screen, on which no console may draw.
  bool caller_on_terminal = false;
  std::string terminal_unfit;       // why its type or size will not do
};

struct ConsoleChoice {
  bool open = false;   // the console opens on the door's terminal
  bool fatal = false;  // a local call that cannot start: `why` says so
  std::string why;     // for the sysop, either way
  std::string warning;  // said on stderr when the door goes on without one
};

// Pure.
[[nodiscard]] ConsoleChoice ChooseConsole(const ConsoleFacts& facts);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CONSOLE_CHOICE_H_
