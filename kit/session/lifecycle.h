// Start-up steps that hand over to the kit's file formats, and the exit
// procedure every ending goes through.
#ifndef ZBX_KIT_SESSION_LIFECYCLE_H_
#define ZBX_KIT_SESSION_LIFECYCLE_H_

#include <string>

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

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LIFECYCLE_H_
