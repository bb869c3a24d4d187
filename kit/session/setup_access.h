// -CHECK's write-access tries, as the user it runs as: what the door
// writes during a call (the atomic save's new file and rename in the door
// directory, profile.lst, the log). A temporary file made and removed is
// the only change.
#ifndef ZBX_KIT_SESSION_SETUP_ACCESS_H_
#define ZBX_KIT_SESSION_SETUP_ACCESS_H_

#include <string>
#include <vector>

namespace kit {

struct AccessFinding {
  std::string line;     // what was tried and how it went
  std::string problem;  // with the fix; empty when it went well
  std::string warning;  // works, but not as it should
};

// `door_dir` empty: not tried (it cannot be entered). `log_path` empty:
// no log is written. `user` names the running user in the messages.
std::vector<AccessFinding> CheckWriteAccess(const std::string& door_dir,
                                            const std::string& log_path,
                                            const std::string& user);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SETUP_ACCESS_H_
