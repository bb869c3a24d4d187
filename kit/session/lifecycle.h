// The start-up steps after the plan that hand over to the kit's file
// formats, and the exit procedure every ending goes through.
#ifndef ZBX_KIT_SESSION_LIFECYCLE_H_
#define ZBX_KIT_SESSION_LIFECYCLE_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "settings/config/config_reader.h"

namespace kit {

// Log defaults and the log component's enable function.
void ODStartLog();

// What the configuration reader needs of the system: today's weekday by
// the kit's clock, the custom drop-file opener, the current directory.
ConfigContext ODSystemConfigContext();

// At exit, after returning to the start-up directory: writes the drop
// file back in its package's format: EXITINFO.BBS patched, DOOR.SYS,
// CHAIN.TXT and the SFDOORS.DAT family rewritten with the time left (the
// cut given back) and security. Other kinds, local mode
// and runs without a drop file write nothing. A new file is renamed over
// the old one, so the BBS never finds a half-written file; where the node
// directory refuses new files the file is rewritten in place instead. A
// failure is noted in the log.
void ODWriteBackDropFile();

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
