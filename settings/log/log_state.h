// The log file's state for the run.
#ifndef ZBX_SETTINGS_LOG_LOG_STATE_H_
#define ZBX_SETTINGS_LOG_LOG_STATE_H_

#include <cstdio>

namespace kit {

struct LogState {
  std::FILE* file = nullptr;
  bool live = false;  // the event writer and the closer are set
  bool opened_once = false;
};

}  // namespace kit

#endif  // ZBX_SETTINGS_LOG_LOG_STATE_H_
