/*
 * Appends time-stamped lines to a trace file through one descriptor shared by the whole process,
 * where -1 means the trace is off. TraceOpen sets it, TraceClose resets it, and TraceLine does
 * nothing while it is unset.
 */
#include "kit/platform/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kit {
namespace {

int trace_fd = -1;

}  // namespace

bool TraceOpen(const std::string& path, std::string* error) {
  // An earlier trace ends first, so a failed open leaves the trace off rather than still writing
  // to the old file.
  TraceClose();
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY,
                        0644);
  if (fd < 0) {
    if (error != nullptr) {
      *error = "cannot open the trace file " + path + ": " +
               std::strerror(errno);
    }
    return false;
  }
  trace_fd = fd;
  TraceLine("TraceOpen", "trace of pid %ld", static_cast<long>(::getpid()));
  return true;
}

void TraceClose() {
  if (trace_fd >= 0) ::close(trace_fd);
  trace_fd = -1;
}

bool TraceOn() { return trace_fd >= 0; }

void TraceLine(const char* func, const char* format, ...) {
  if (trace_fd < 0) return;
  char line[1024];
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  int n = std::snprintf(line, sizeof line, "%s: ", func);
  va_list args;
  va_start(args, format);
  n += std::vsnprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                      format, args);
  va_end(args);
  // vsnprintf returns the length the text wanted, not what fitted: a 2000-byte text is cut to 1024
  // - 32 = 992. The stamp needs 25 bytes with a seven-digit pid, its newline and the final null
  // included.
  if (n > static_cast<int>(sizeof line) - 32) n = sizeof line - 32;  // cut
  n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n),
                     " [%02d:%02d:%02d.%03ld %ld]\n", local.tm_hour,
                     local.tm_min, local.tm_sec, now.tv_nsec / 1000000,
                     static_cast<long>(::getpid()));
  // O_APPEND: one write per line keeps nodes' lines whole.
  const ssize_t ignored = ::write(trace_fd, line, static_cast<std::size_t>(n));
  (void)ignored;
}

}  // namespace kit
