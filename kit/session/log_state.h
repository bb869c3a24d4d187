// The log file's state for the run, kept in ODState().log.
#ifndef ZBX_KIT_SESSION_LOG_STATE_H_
#define ZBX_KIT_SESSION_LOG_STATE_H_

#include "kit/platform/unique_fd.h"

namespace kit {

struct LogState {
  // Open for appending from od_log_open until the closer; each entry goes
  // to the file in one write(), so it is there as soon as it is made.
  UniqueFd fd;
  bool live = false;          // the event writer and the closer are set
  bool opened_once = false;   // once closed, the log stays closed
};

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LOG_STATE_H_
