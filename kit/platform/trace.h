// The kit's trace: one line per decision, for a sysop's bug report. Off
// unless asked for (-TRACE FILE or TraceFile in door.cfg); ZBX.LOG is not
// touched by it. Each line starts with the name of the function that made
// the decision: "PickChannel: socket on handle 5 (DOOR32.SYS comm type 2)".
//
// The trace's file is the one piece of process-wide state here, so that
// the lowest layers (locks, the telnet filter) can trace without a handle
// being threaded through every call; it is set once at start-up.
#ifndef ZBX_KIT_PLATFORM_TRACE_H_
#define ZBX_KIT_PLATFORM_TRACE_H_

#include <string>

namespace kit {

// Opens `path` for appending (created 0644 when missing). False with a
// message in `error` when it cannot be opened; the trace stays off then.
bool TraceOpen(const std::string& path, std::string* error);
void TraceClose();
bool TraceOn();
// One line, "<func>: <text>\n", written with one write(2) so lines from
// several nodes sharing a file never mix.
void TraceLine(const char* func, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace kit

// Costs one load and a branch when the trace is off.
#define ZBX_TRACE(...)                                       \
  do {                                                       \
    if (::kit::TraceOn()) ::kit::TraceLine(__func__, __VA_ARGS__); \
  } while (0)

#endif  // ZBX_KIT_PLATFORM_TRACE_H_
