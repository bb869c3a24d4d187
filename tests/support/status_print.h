// How a Status shows in a failed assertion: its class and its message.
#ifndef ZBX_TESTS_SUPPORT_STATUS_PRINT_H_
#define ZBX_TESTS_SUPPORT_STATUS_PRINT_H_

#include <ostream>

#include "od_status.h"

namespace od_platform {

inline std::ostream& operator<<(std::ostream& out, StatusCode code) {
  return out << "code " << static_cast<int>(code);
}

inline std::ostream& operator<<(std::ostream& out, const Status& status) {
  if (status.ok()) return out << "ok";
  return out << status.code() << ": " << status.message();
}

}  // namespace od_platform

#endif  // ZBX_TESTS_SUPPORT_STATUS_PRINT_H_
