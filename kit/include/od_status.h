// The result of a call into the platform stand-ins, carried unchanged from
// the system call up to the log line: what kind of failure it was (errno is
// classified once, in status.cc) and the sentence a sysop reads, built once
// where the call failed. Layers above pass a Status on, or put what they
// were doing in front of it; none of them looks at errno again.
#ifndef ZBX_KIT_INCLUDE_OD_STATUS_H_
#define ZBX_KIT_INCLUDE_OD_STATUS_H_

#include <string>
#include <string_view>
#include <utility>

namespace od_platform {

enum class StatusCode {
  kOk,
  kBusy,        // held by another open file, or full: trying later may work
  kNotFound,    // no such file, or a directory on the way is missing
  kReplaced,    // renamed over while in use (stale handle): open it again
  kNotRegular,  // a directory, FIFO, device or socket where a file belongs
  kTooLarge,    // more than the limit the caller set
  kNoAccess,    // the user the door runs as may not: the fix is a chmod
  kFailed,      // anything else: I/O errors, a full disk
};

// The class of a failed system call's errno: EAGAIN and EWOULDBLOCK are
// kBusy, ENOENT and ENOTDIR kNotFound, ESTALE kReplaced, EISDIR and ENXIO
// (a FIFO nobody reads) kNotRegular, EFBIG kTooLarge, EACCES and EPERM
// kNoAccess, 0 kOk, the rest kFailed. A refused lock is
// Status::LockFailure's to classify: EACCES there is a conflict.
StatusCode ClassifyErrno(int err);

// A failure is told in two parts, as "<what>: <why>": what was being done
// to which file ("cannot open /bbs/door/profile.lst", or just the path), and
// why not ("Permission denied", "not a regular file"). Messages that name
// the file already in their own words use why() alone.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  Status(StatusCode code, std::string what, std::string why, int err = 0)
      : code_(code),
        error_(err),
        what_(std::move(what)),
        why_(std::move(why)) {}

  // leveldb's PosixError: "cannot <action> <path>: <strerror(err)>", of the
  // class ClassifyErrno gives err (kFailed for 0).
  static Status FromErrno(std::string_view action, std::string_view path,
                          int err);
  // A failed F_OFD_SETLK on `path`: EAGAIN and EACCES are kBusy (another
  // open file holds a conflicting lock), the rest as FromErrno.
  static Status LockFailure(std::string_view path, int err);

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // The errno behind the failure; 0 when there was none (or on success).
  int error() const { return error_; }
  const std::string& what() const { return what_; }
  const std::string& why() const { return why_; }
  // "<what>: <why>"; "" on success.
  std::string message() const;

  // The same failure told after `first`: "<first>; <what>: <why>".
  Status After(std::string_view first) const;

  // A status is of its class: `status == StatusCode::kBusy`.
  friend bool operator==(const Status& status, StatusCode code) {
    return status.code_ == code;
  }

 private:
  StatusCode code_ = StatusCode::kOk;
  int error_ = 0;
  std::string what_;
  std::string why_;
};

}  // namespace od_platform

#endif  // ZBX_KIT_INCLUDE_OD_STATUS_H_
