/*
 * Reads a descriptor to its end into a string, with a cap on the size. ReadRegularFile adds the
 * open and the file type check, then hands over to ReadWholeFd, whose loop runs until a read
 * returns nothing.
 */
#include "kit/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/platform/unique_fd.h"

namespace kit {

ReadFileStatus ReadWholeFd(int fd, std::string* bytes, std::size_t limit) {
  bytes->clear();
  if (fd < 0) return ReadFileStatus::kReadError;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // The size is only a hint to save reallocations; a file that grows meanwhile is still read to
    // its end.
    if (size <= limit) bytes->reserve(size);
  }
  char buffer[64 * 1024];
  off_t offset = 0;
  bool seekable = true;
  for (;;) {
    const ssize_t n = seekable ? ::pread(fd, buffer, sizeof buffer, offset)
                               : ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ESPIPE && seekable && offset == 0) {
        seekable = false;  // a pipe has no start to go back to: read on
        continue;
      }
      return ReadFileStatus::kReadError;
    }
    if (n == 0) return ReadFileStatus::kRead;
    const auto got = static_cast<std::size_t>(n);
    // Subtracting avoids the overflow a sum could have near the largest limit. With limit 10 and 8
    // bytes held, 3 more exceed the 2 left: kTooLarge, and the 8 stay in `bytes`.
    if (got > limit - bytes->size()) return ReadFileStatus::kTooLarge;
    bytes->append(buffer, got);
    offset += n;
  }
}

ReadFileStatus ReadRegularFile(const std::string& path, std::string* bytes,
                               std::size_t limit) {
  bytes->clear();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return ReadFileStatus::kCannotOpen;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return ReadFileStatus::kReadError;
  if (!S_ISREG(info.st_mode)) return ReadFileStatus::kNotRegular;
  return ReadWholeFd(fd.get(), bytes, limit);
}

}  // namespace kit
