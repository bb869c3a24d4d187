// Owner of one file descriptor: closes it when it goes out of scope, so no
// error path in the platform code leaks a descriptor or the lock on it.
#ifndef ZBX_KIT_PLATFORM_UNIQUE_FD_H_
#define ZBX_KIT_PLATFORM_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace kit {

class UniqueFd final {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up ownership; the caller closes the descriptor.
  int Release() { return std::exchange(fd_, -1); }
  // Closes the held descriptor (a close error is not reported: the data
  // that matters was fsync'ed before) and takes `fd`.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_UNIQUE_FD_H_
