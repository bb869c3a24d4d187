// errno into a Status: the one table, and the one message form.
#include <cerrno>
#include <cstring>
#include <string>

#include "od_status.h"

namespace od_platform {

StatusCode ClassifyErrno(int err) {
  switch (err) {
    case 0:
      return StatusCode::kOk;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, a second label for it would not compile.
    case EWOULDBLOCK:
#endif
      return StatusCode::kBusy;
    case ENOENT:
    case ENOTDIR:
      return StatusCode::kNotFound;
    case ESTALE:
      return StatusCode::kReplaced;
    case EISDIR:
    case ENXIO:  // O_WRONLY on a FIFO that nobody reads
      return StatusCode::kNotRegular;
    case EFBIG:
      return StatusCode::kTooLarge;
    case EACCES:
    case EPERM:
      return StatusCode::kNoAccess;
    default:
      return StatusCode::kFailed;
  }
}

Status Status::FromErrno(std::string_view action, std::string_view path,
                         int err) {
  std::string what = "cannot ";
  what.append(action).append(" ").append(path);
  const StatusCode code = ClassifyErrno(err);
  // A failure reported with errno 0 must not pass for success: the table's kOk becomes kFailed,
  // with "unknown error" as the reason.
  return {code == StatusCode::kOk ? StatusCode::kFailed : code, std::move(what),
          err != 0 ? std::strerror(err) : "unknown error", err};
}

Status Status::LockFailure(std::string_view path, int err) {
  // A conflicting lock may be reported as either value. ClassifyErrno would make EACCES kNoAccess,
  // and OpenWithRetry would then return at once instead of waiting.
  if (err == EAGAIN || err == EACCES) {
    return {StatusCode::kBusy, std::string(path),
            "locked by another open file", err};
  }
  return FromErrno("lock", path, err);
}

std::string Status::message() const {
  if (what_.empty()) return why_;
  return what_ + ": " + why_;
}

// Puts an earlier failure in front: "cannot open a" before a what_ of "cannot open b" gives
// "cannot open a; cannot open b". Code, reason and errno stay this status's own.
Status Status::After(std::string_view first) const {
  if (ok()) return *this;
  std::string what(first);
  if (!what_.empty()) what.append("; ").append(what_);
  return {code_, std::move(what), why_, error_};
}

}  // namespace od_platform
