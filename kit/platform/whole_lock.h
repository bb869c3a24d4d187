// The one way the platform code locks a shared file: an open-file-
// description lock (F_OFD_SETLK) on the whole file, however it grows.
#ifndef ZBX_KIT_PLATFORM_WHOLE_LOCK_H_
#define ZBX_KIT_PLATFORM_WHOLE_LOCK_H_

#include <fcntl.h>

#include <cerrno>

namespace kit {

// Sets the lock now or never (no waiting). False with `*err` set to errno.
inline bool LockWholeFile(int fd, bool exclusive, int* err) {
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however the file grows
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  *err = errno;
  return false;
}

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_WHOLE_LOCK_H_
