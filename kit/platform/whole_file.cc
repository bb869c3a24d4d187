#include "kit/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "kit/platform/unique_fd.h"

namespace kit {

ReadFileStatus ReadWholeFd(int fd, std::string* bytes, std::size_t limit) {
  bytes->clear();
  if (fd < 0) return ReadFileStatus::kReadError;
  struct stat info {};
  off_t offset = 0;
  bool seekable = true;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uintmax_t>(info.st_size) <= limit) {
    // The length it says, read straight into place: a 40 MB roster is not
    // copied twice.
    const auto size = static_cast<std::size_t>(info.st_size);
    bytes->resize(size);
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd, bytes->data() + got, size - got,
                                static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        bytes->resize(got);
        return n < 0 ? ReadFileStatus::kReadError : ReadFileStatus::kRead;
      }
      got += static_cast<std::size_t>(n);
    }
    offset = static_cast<off_t>(got);  // and whatever it has grown by since
  }
  char buffer[64 * 1024];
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
