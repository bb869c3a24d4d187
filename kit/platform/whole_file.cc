#include "kit/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "kit/platform/regular_file.h"
#include "kit/platform/unique_fd.h"

namespace kit {
namespace {

using od_platform::Status;
using od_platform::StatusCode;

// "1 MB", "64 KB", "100 bytes".
std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kKilo = 1024;
  if (bytes >= kKilo * kKilo && bytes % (kKilo * kKilo) == 0) {
    return std::to_string(bytes / (kKilo * kKilo)) + " MB";
  }
  if (bytes >= kKilo && bytes % kKilo == 0) {
    return std::to_string(bytes / kKilo) + " KB";
  }
  return std::to_string(bytes) + " bytes";
}

// One read loop for both kinds of buffer: std::string for the small files,
// FileBytes where the file may be tens of megabytes.
template <typename Buffer>
Status ReadWhole(int fd, const std::string& path, Buffer* bytes,
                 std::size_t limit) {
  bytes->clear();
  if (fd < 0) return Status::FromErrno("read", path, EBADF);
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
        const int err = n < 0 ? errno : 0;
        bytes->resize(got);
        return err != 0 ? Status::FromErrno("read", path, err) : Status();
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
      return Status::FromErrno("read", path, errno);
    }
    if (n == 0) return Status();
    const auto got = static_cast<std::size_t>(n);
    if (got > limit - bytes->size()) {
      return {StatusCode::kTooLarge, path, "larger than " + SizeText(limit)};
    }
    bytes->append(buffer, got);
    offset += n;
  }
}

}  // namespace

Status ReadWholeFd(int fd, const std::string& path, std::string* bytes,
                   std::size_t limit) {
  return ReadWhole(fd, path, bytes, limit);
}

Status ReadWholeFd(int fd, const std::string& path,
                   od_platform::FileBytes* bytes, std::size_t limit) {
  return ReadWhole(fd, path, bytes, limit);
}

Status ReadRegularFile(const std::string& path, std::string* bytes,
                       std::size_t limit) {
  bytes->clear();
  UniqueFd fd;
  if (Status opened = OpenRegularFile(path, O_RDONLY, &fd); !opened.ok()) {
    return opened;
  }
  return ReadWholeFd(fd.get(), path, bytes, limit);
}

}  // namespace kit
