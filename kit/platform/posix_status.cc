/*
 * Sorts errno values into statuses and lock conflicts, and words them for messages.
 */
#include "kit/platform/posix_status.h"

#include <cerrno>
#include <cstring>

namespace kit {

od_platform::OpenStatus OpenStatusFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return od_platform::OpenStatus::kNotFound;
    default:
      return od_platform::OpenStatus::kFailed;
  }
}

// POSIX allows either value for a conflicting lock. From open, EACCES means missing permission, so
// pass only a lock call's error here.
bool IsLockConflict(int err) { return err == EAGAIN || err == EACCES; }

std::string ErrnoMessage(std::string_view action, std::string_view path,
                         int err) {
  std::string message = "cannot ";
  message += action;
  message += ' ';
  message += path;
  message += ": ";
  message += std::strerror(err);
  return message;
}

}  // namespace kit
