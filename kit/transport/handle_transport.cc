// -HANDLE and DOOR32.SYS: the caller on a descriptor the BBS left open.
#include <fcntl.h>
#include <sys/stat.h>

#include "kit/transport/socket_transport.h"
#include "kit/transport/transport.h"
#include "kit/transport/tty_transport.h"

namespace kit {

std::unique_ptr<Transport> OpenHandleTransport(int fd, std::string* err,
                                               TelnetRole role) {
  struct stat st;
  if (fd < 0 || ::fcntl(fd, F_GETFD) == -1 || ::fstat(fd, &st) != 0) {
    *err = "Handle " + std::to_string(fd) + " is not an open descriptor";
    return nullptr;
  }
  if (S_ISSOCK(st.st_mode)) return MakeSocketTransport(fd, role);
  return MakeTtyTransport(fd);
}

}  // namespace kit
