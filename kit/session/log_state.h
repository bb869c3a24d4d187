// The log file's state for the run, kept in ODState().log.
#ifndef ZBX_KIT_SESSION_LOG_STATE_H_
#define ZBX_KIT_SESSION_LOG_STATE_H_

#include <cstdio>

namespace kit {

struct LogState {
  std::FILE* file = nullptr;  // open from od_log_open until the closer
  bool live = false;          // the event writer and the closer are set
  bool opened_once = false;   // once closed, the log stays closed
};

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LOG_STATE_H_
