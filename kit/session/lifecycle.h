// Start-up steps that hand over to the kit's file formats, and the exit
// procedure every ending goes through.
#ifndef ZBX_KIT_SESSION_LIFECYCLE_H_
#define ZBX_KIT_SESSION_LIFECYCLE_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "settings/config/config_reader.h"

namespace kit {

using StartupFailureFn = void (*)(const std::string& message);

// Node number, the caller's description (local mode, custom or standard
// drop file), the kit's defaults and the post-processing. A start-up that
// cannot succeed ends the process (with `fail` where the kit has a message).
void ODSetUpCaller(StartupFailureFn fail);
// Log defaults and the log component's enable function.
void ODStartLog();

// What the configuration reader needs of the system: today's weekday by
// the kit's clock, the custom drop-file opener, the current directory.
ConfigContext ODSystemConfigContext();

// The steps of ODSetUpCaller and ODCloseDoor over od_control and ODState()
// (settings/dropfile/caller_setup.h has them over explicit state). od_init
// runs (a) to (c) in its second pass, in this order; the exit procedure runs
// (d) after returning to the start-up directory.

// (a) od_node from $TASK, else the configuration's Node, else -N, else 1.
void ODSettleNode();

// (b) Local mode when od_force_local, else the drop file. Without a usable
// one, a run with both -B and -P goes on remote without a drop file;
// otherwise `fail` gets "Unable to read door information (drop) file."
// (and the -HELP hint line after a parsed command line) and is expected not
// to return. Not for a run whose custom drop file was read.
void ODReadCallerInfo(void (*fail)(const std::string& message));

// (b') Finishes a custom drop file as the caller's drop file
// (held.custom_file_read): 60 minutes when it gave no time, a local call
// when its port is -1. In place of (b) when the custom drop file was read.
void ODFinishCustomDropFile();

// (c) od_maxtime's cut, "Sysop" for an empty sysop name, the forced speed
// (not over a local call) and port.
void ODPostProcess();

// (d) Writes the drop file back in its package's format: EXITINFO.BBS
// patched, DOOR.SYS, CHAIN.TXT and the SFDOORS.DAT family rewritten with
// the time left (the cut given back) and security. Other kinds, local mode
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
