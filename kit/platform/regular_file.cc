/*
 * Accepts a path only when the file system reports a regular file behind it, either handing back
 * an open descriptor or just answering yes or no.
 */
#include "kit/platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

using od_platform::Status;
using od_platform::StatusCode;

namespace {

Status NotRegular(const std::string& path) {
  return {StatusCode::kNotRegular, path, "not a regular file"};
}

}  // namespace

Status OpenRegularFile(const std::string& path, int flags, UniqueFd* out) {
  UniqueFd fd(
      ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.valid()) {
    Status failed = Status::FromErrno("open", path, errno);
    // O_WRONLY on a FIFO nobody reads, O_RDWR on a directory.
    if (failed.code() == StatusCode::kNotRegular) return NotRegular(path);
    return failed;
  }
  struct stat st {};
  // Asked of the descriptor, not the name, so the file examined is the one handed out even if the
  // name is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    return Status::FromErrno("examine", path, errno);
  }
  if (!S_ISREG(st.st_mode)) return NotRegular(path);
  const int now = ::fcntl(fd.get(), F_GETFL);
  // Clears just the one flag from those read back, so O_APPEND and the like stay in force for the
  // caller.
  if (now >= 0) ::fcntl(fd.get(), F_SETFL, now & ~O_NONBLOCK);
  *out = std::move(fd);
  return Status();
}

bool IsRegularFile(const std::string& path, std::int64_t* mtime) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (mtime != nullptr) *mtime = static_cast<std::int64_t>(info.st_mtime);
  return true;
}

}  // namespace kit
