// What RestoreConsoleTerminal (console.h) puts back, kept where a signal
// handler can reach it. The curses console saves it when it opens and
// forgets it when it closes the terminal itself.
#ifndef ZBX_KIT_CONSOLE_TERMINAL_RESTORE_H_
#define ZBX_KIT_CONSOLE_TERMINAL_RESTORE_H_

#include <termios.h>

namespace kit {

// REQUIRES: the console's curses screen is current (its terminal type gives
// the reset strings). `modes` are the terminal's modes before curses. The
// first call registers RestoreConsoleTerminal with atexit.
void SaveTerminalForRestore(int fd, const termios& modes);
// The console has given the terminal back itself: nothing left to restore.
void ForgetTerminalForRestore();
// True from SaveTerminalForRestore until the terminal is given back, by
// either path.
bool TerminalSavedForRestore();

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_TERMINAL_RESTORE_H_
