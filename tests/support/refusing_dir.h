// A directory that refuses new files, as a node directory owned by the BBS
// does to the door: the immutable flag (chattr +i) keeps every entry as it
// is while the files in it stay writable. Setting it needs root (or
// CAP_LINUX_IMMUTABLE) and a file system that has the flag (ext4, xfs,
// btrfs, tmpfs); the guard clears it again, so the directory can go.
#ifndef ZBX_TESTS_SUPPORT_REFUSING_DIR_H_
#define ZBX_TESTS_SUPPORT_REFUSING_DIR_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace test_support {

class RefusingDir final {
 public:
  // Sets the flag on `dir`; ok() says whether that worked.
  explicit RefusingDir(std::string dir) : dir_(std::move(dir)) {
    ok_ = SetFlag(true);
  }
  ~RefusingDir() {
    if (ok_) SetFlag(false);
  }
  RefusingDir(const RefusingDir&) = delete;
  RefusingDir& operator=(const RefusingDir&) = delete;

  bool ok() const { return ok_; }

 private:
  bool SetFlag(bool on) const {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string dir_;
  bool ok_ = false;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_REFUSING_DIR_H_
