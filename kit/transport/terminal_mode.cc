/*
 * Switches a terminal to raw settings and later writes back those read beforehand. EnterRaw()
 * edits a copy and records the descriptor and the original only once the change is accepted, so
 * Restore() without a successful EnterRaw() does nothing. The descriptor stays the caller's and
 * must still be open when Restore() runs.
 */
#include "kit/transport/terminal_mode.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace kit {
namespace {

struct BaudSpeed {
  std::uint32_t baud;
  speed_t speed;
};

constexpr std::array kSpeeds = {
    BaudSpeed{300, B300},       BaudSpeed{600, B600},
    BaudSpeed{1200, B1200},     BaudSpeed{2400, B2400},
    BaudSpeed{4800, B4800},     BaudSpeed{9600, B9600},
    BaudSpeed{19200, B19200},   BaudSpeed{38400, B38400},
    BaudSpeed{57600, B57600},   BaudSpeed{115200, B115200},
    BaudSpeed{230400, B230400}, BaudSpeed{460800, B460800},
    BaudSpeed{921600, B921600},
};

int SetAttrRetrying(int fd, const termios& t) {
  int r;
  do {
    r = ::tcsetattr(fd, TCSANOW, &t);
  } while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

speed_t SpeedOfBaud(std::uint32_t baud) {
  for (const BaudSpeed& s : kSpeeds) {
    if (s.baud == baud) return s.speed;
  }
  // B0 set as an output speed would hang the line up, so EnterRaw() takes it as "no match" and
  // never applies it.
  return B0;
}

bool TerminalMode::EnterRaw(int fd, const RawModeOptions& options,
                            std::string* err) {
  termios t;
  if (::tcgetattr(fd, &t) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  const termios found = t;
  ::cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (options.serial_line) {
    // CSIZE is a field of several bits: it has to be cleared before CS8 is set.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CLOCAL);
    t.c_cflag |= CS8 | CREAD | HUPCL;
    // Modem connect rates such as 28800 are no line speed: keep the one set.
    if (const speed_t speed = SpeedOfBaud(options.baud); speed != B0) {
      ::cfsetispeed(&t, speed);
      ::cfsetospeed(&t, speed);
    }
  }
  if (SetAttrRetrying(fd, t) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  fd_ = fd;
  serial_ = options.serial_line;
  saved_ = found;
  return true;
}

void TerminalMode::Restore(bool keep_line) {
  if (fd_ < 0) return;
  termios t = saved_;
  // With HUPCL off the last close leaves DTR up; this overrides even a saved setting that had it
  // on.
  if (serial_ && keep_line) t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  SetAttrRetrying(fd_, t);
  fd_ = -1;
}

}  // namespace kit
