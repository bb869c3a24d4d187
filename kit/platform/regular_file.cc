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
  if (::fstat(fd.get(), &st) != 0) return RegularFileStatus::kFailed;
  if (!S_ISREG(st.st_mode)) return RegularFileStatus::kNotRegular;
  const int now = ::fcntl(fd.get(), F_GETFL);
  if (now >= 0) ::fcntl(fd.get(), F_SETFL, now & ~O_NONBLOCK);
  *out = std::move(fd);
  return RegularFileStatus::kOk;
}

RegularFileStatus ReadRegularFile(const std::string& path,
                                  std::size_t max_bytes, std::string* out) {
  out->clear();
  UniqueFd fd;
  const RegularFileStatus status = OpenRegularFile(path, O_RDONLY, &fd);
  if (status != RegularFileStatus::kOk) return status;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 &&
      static_cast<std::size_t>(st.st_size) > max_bytes) {
    return RegularFileStatus::kTooLarge;
  }
  out->reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) return RegularFileStatus::kOk;
    if (n < 0) {
      if (errno == EINTR) continue;
      out->clear();
      return RegularFileStatus::kFailed;
    }
    // The file may grow while it is read.
    if (out->size() + static_cast<std::size_t>(n) > max_bytes) {
      out->clear();
      return RegularFileStatus::kTooLarge;
    }
    out->append(buffer, static_cast<std::size_t>(n));
  }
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
