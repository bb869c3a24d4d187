// The set-up check (-CHECK): everything start-up would do for a caller,
// reported for the sysop without opening a session, the port or the log:
// the configuration file read, the door directory and the program's files
// there, the drop-file search place by place, what the chosen file says,
// the caller's channel, the console and the log's place.
#ifndef ZBX_KIT_SESSION_SETUP_CHECK_H_
#define ZBX_KIT_SESSION_SETUP_CHECK_H_

#include <string>

namespace kit {

struct SetupCheckResult {
  bool would_start = false;  // a caller could be served
  std::string report;        // the reasons first when not, then the details
};

// Runs the check on od_control and the start-up facts as the command line
// left them, in the current directory and environment. Reads files only.
SetupCheckResult CheckSetup();

// Prints CheckSetup()'s report on standard output and ends the process:
// exit code 0 when the door would start for a caller, 1 when not.
[[noreturn]] void ODRunSetupCheck();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SETUP_CHECK_H_
