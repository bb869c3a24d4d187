#include "kit/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

Status ReadWholeFd(int fd, const std::string& path, std::string* bytes,
                   std::size_t limit) {
  bytes->clear();
  if (fd < 0) return Status::FromErrno("read", path, EBADF);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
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
