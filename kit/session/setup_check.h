// The set-up check (-CHECK): the start-up plan (startup_plan.h), printed
// with where each decision came from, and the checks around it for the
// sysop: the door's files, the drop-file search place by place, the
// caller's character, write access as the running user, and warnings
// (running as root, unknown options and keywords, BBSDir over -D). Nothing
// is opened for a caller; a temporary file made and removed in the door
// directory is all it writes.
#ifndef ZBX_KIT_SESSION_SETUP_CHECK_H_
#define ZBX_KIT_SESSION_SETUP_CHECK_H_

#include <string>

namespace kit {

struct SetupCheckResult {
  bool would_start = false;  // a caller could be served
  std::string report;        // the reasons first when not, then the details
};

// Runs the check on od_control and the start-up facts as the command line
// left them, in the current directory and environment.
SetupCheckResult CheckSetup();

// Prints CheckSetup()'s report on standard output and ends the process:
// exit code 0 when the door would start for a caller, 1 when not. With
// "--as USER" among the arguments it first takes on that user (root only),
// so the check has the rights the BBS gives the door.
[[noreturn]] void ODRunSetupCheck();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SETUP_CHECK_H_
