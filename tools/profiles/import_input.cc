/*
 * Opens the import source and feeds it to a stream in chunks of up to 64 KiB under a byte cap. The
 * size check at opening refuses a large file early; the running count covers standard input and a
 * file that grows later. A reader sees just an end of input when the cap or an error stops it.
 */
#include "tools/profiles/import_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace profiles_tool {

CappedInput::int_type CappedInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // A stop is final: without this a later call would read on past it.
  if (over_limit_ || error_ != 0) return traits_type::eof();
  ssize_t n;
  do {
    n = ::read(fd_, buffer_, sizeof buffer_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error_ = errno;
    return traits_type::eof();
  }
  if (n == 0) return traits_type::eof();
  total_ += static_cast<std::uint64_t>(n);
  // Exactly `limit` bytes pass; the chunk that crosses it is dropped whole.
  if (total_ > limit_) {
    over_limit_ = true;
    return traits_type::eof();
  }
  setg(buffer_, buffer_, buffer_ + n);
  return traits_type::to_int_type(*gptr());
}

std::string TooLargeMessage(const std::string& shown, std::uint64_t limit) {
  return shown + " is larger than " + std::to_string(limit >> 20) +
         " MiB, more than an export of any store; import it in parts";
}

bool OpenImportInput(const std::string& path, const std::string& shown,
                     std::uint64_t limit, kit::UniqueFd* fd,
                     std::string* why) {
  if (path == "-") {
    // A duplicate, so closing `fd` leaves the process's own standard input open.
    fd->Reset(::dup(STDIN_FILENO));
    if (!fd->valid()) {
      *why = std::string("cannot read standard input: ") + std::strerror(errno);
      return false;
    }
    return true;
  }
  // O_NONBLOCK: a FIFO must not hold the tool before it is refused.
  fd->Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd->valid()) {
    *why = "cannot open " + shown + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Asked of the open descriptor, not the path, so the checks apply to the very file that will be
  // read.
  if (::fstat(fd->get(), &info) != 0) {
    *why = "cannot read " + shown + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *why = "cannot read " + shown +
           ": not a regular file (import reads a file that export wrote, or "
           "- for standard input)";
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    *why = TooLargeMessage(shown, limit);
    return false;
  }
  ::fcntl(fd->get(), F_SETFL, O_RDONLY);
  return true;
}

}  // namespace profiles_tool
