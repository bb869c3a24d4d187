// Text written to stdout or stderr before the caller's channel is open.
#ifndef ZBX_KIT_SESSION_STARTUP_TEXT_H_
#define ZBX_KIT_SESSION_STARTUP_TEXT_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace kit {

// Writes start-up text (help, failures) to `stream` and flushes it. Where
// the stream reaches the caller (a socket, as under inetd, or a stdio door's
// stdout) each bare LF goes out as CR LF, so a terminal does not staircase.
void ODPrintStartupText(std::FILE* stream, std::string_view text);
// `text` with every LF not already after a CR preceded by one.
[[nodiscard]] std::string WithCrLf(std::string_view text);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_STARTUP_TEXT_H_
