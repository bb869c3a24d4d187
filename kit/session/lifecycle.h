// Start-up steps that hand over to the kit's file formats, and the exit
// procedure every ending goes through.
#ifndef ZBX_KIT_SESSION_LIFECYCLE_H_
#define ZBX_KIT_SESSION_LIFECYCLE_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace kit {

using StartupFailureFn = void (*)(const std::string& message);

// Node number, the caller's description (local mode, custom or standard
// drop file), the kit's defaults and the post-processing. A start-up that
// cannot succeed ends the process (with `fail` where the kit has a message).
void ODSetUpCaller(StartupFailureFn fail);
// Log defaults and the log component's enable function.
void ODStartLog();
// Registers the exit handler that closes the door when main returns.
void ODRegisterExitHandler();
// The exit procedure: back to the start-up directory, drop file written
// back, closing log entry, console and channel released. Runs once.
void ODCloseDoor(int exit_code, bool hangup);

// Writes start-up text (help, failures) to `stream` and flushes it. Where
// the stream reaches the caller (a socket, as under inetd, or a stdio door's
// stdout) each bare LF goes out as CR LF, so a terminal does not staircase.
void ODPrintStartupText(std::FILE* stream, std::string_view text);
// `text` with every LF not already after a CR preceded by one.
[[nodiscard]] std::string WithCrLf(std::string_view text);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LIFECYCLE_H_
