#include "kit/console/terminal_restore.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "kit/console/console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>  // last: it defines macros such as OK and ERR

namespace kit {
namespace {

// The one piece of console state outside the console object: a signal
// handler can reach nothing else. Written only while no console is open.
struct SavedTerminal {
  volatile std::sig_atomic_t active = 0;
  int fd = -1;
  termios modes{};
  char reset[256] = {};  // sgr0, cnorm, rmkx, rmcup of the terminal type
  std::size_t reset_len = 0;
  bool atexit_registered = false;
};
SavedTerminal g_saved;

void AppendCapability(const char* name) {
  const char* cap = tigetstr(name);
  // (char*)-1 marks a name that is not a string capability.
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) {  // NOLINT
    return;
  }
  const std::size_t len = std::strlen(cap);
  if (g_saved.reset_len + len > sizeof g_saved.reset) return;
  std::memcpy(g_saved.reset + g_saved.reset_len, cap, len);
  g_saved.reset_len += len;
}

}  // namespace

void SaveTerminalForRestore(int fd, const termios& modes) {
  g_saved.fd = fd;
  g_saved.modes = modes;
  g_saved.reset_len = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    AppendCapability(cap);
  }
  g_saved.active = 1;
  if (!g_saved.atexit_registered) {
    g_saved.atexit_registered = true;
    std::atexit(RestoreConsoleTerminal);
  }
}

void ForgetTerminalForRestore() { g_saved.active = 0; }

bool TerminalSavedForRestore() { return g_saved.active != 0; }

void RestoreConsoleTerminal() {
  if (!g_saved.active) return;
  g_saved.active = 0;
  const int saved_errno = errno;
  std::size_t done = 0;
  while (done < g_saved.reset_len) {
    const ssize_t n =
        ::write(g_saved.fd, g_saved.reset + done, g_saved.reset_len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::tcsetattr(g_saved.fd, TCSANOW, &g_saved.modes);
  errno = saved_errno;
}

}  // namespace kit
