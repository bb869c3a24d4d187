/*
 * Opens a file by name without waiting, then keeps the descriptor only if it turns out to be a
 * regular file. Until the final move into *out the local owner holds it, so each early return
 * closes it and leaves *out as it was.
 */
#include "kit/platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

RegularFileStatus OpenRegularFile(const std::string& path, int flags,
                                  UniqueFd* out) {
  UniqueFd fd(
      ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return RegularFileStatus::kMissing;
    // O_WRONLY on a FIFO nobody reads, O_RDWR on a directory.
    if (errno == ENXIO || errno == EISDIR)
      return RegularFileStatus::kNotRegular;
    return RegularFileStatus::kFailed;
  }
  struct stat st {};
  // Asks the open descriptor rather than the name, which could point to another file by now.
  if (::fstat(fd.get(), &st) != 0) return RegularFileStatus::kFailed;
  if (!S_ISREG(st.st_mode)) return RegularFileStatus::kNotRegular;
  const int now = ::fcntl(fd.get(), F_GETFL);
  // F_SETFL replaces the whole set of status flags, so the current ones are read first; otherwise
  // O_APPEND would be lost.
  if (now >= 0) ::fcntl(fd.get(), F_SETFL, now & ~O_NONBLOCK);
  *out = std::move(fd);
  return RegularFileStatus::kOk;
}

const char* RegularFileProblem(RegularFileStatus status) {
  switch (status) {
    case RegularFileStatus::kOk:
      return "fine";
    case RegularFileStatus::kMissing:
      return "not found";
    case RegularFileStatus::kNotRegular:
      return "not a regular file";
    case RegularFileStatus::kTooLarge:
      return "larger than the limit";
    case RegularFileStatus::kFailed:
      return "cannot be opened or read";
  }
  return "cannot be opened";
}

}  // namespace kit
