/*
 * Answers what a descriptor or path is by asking the kernel afresh on each call: mode bits and
 * terminal calls for a descriptor, device numbers for a path, an open of /dev/tty for the door's
 * own terminal. Nothing is kept between calls, so they may come in any order. A failed lookup
 * becomes a plain answer (closed, false or 0) and not an error.
 */
#include "kit/session/handoff_facts.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/console/terminal_caps.h"

namespace kit {
namespace {

// The controlling terminal's device number, from /proc/self/stat's tty_nr;
// 0 when there is none.
dev_t ControllingTerminalDevice() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command name stands in parentheses and may itself hold spaces or ')', so fields are
  // counted from the last one.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0;
  unsigned long tty_nr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> tty_nr)) return 0;
  // The minor number is split around the major: 0x8801 gives major 0x88 (136) and minor 1.
  const unsigned major = (tty_nr >> 8) & 0xfff;
  const unsigned minor = (tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00);
  return tty_nr == 0 ? 0 : makedev(major, minor);
}

}  // namespace

DescriptorFacts DescribeDescriptor(int fd) {
  DescriptorFacts f;
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    f.what = "no open descriptor";
    return f;
  }
  f.open = true;
  f.socket = S_ISSOCK(info.st_mode);
  f.terminal = ::isatty(fd) != 0;
  // The kernel answers for the device itself, whatever name opened it.
  f.controlling_terminal = f.terminal && ::tcgetsid(fd) >= 0;
  // The order matters: a terminal is a character device too, so the narrower answers are tried
  // first.
  f.what = f.socket                 ? "a socket"
           : f.controlling_terminal ? "the controlling terminal"
           : f.terminal             ? "a terminal"
           : S_ISFIFO(info.st_mode) ? "a pipe"
           : S_ISREG(info.st_mode)  ? "a file"
           : S_ISCHR(info.st_mode)  ? "a device"
                                    : "a descriptor";
  return f;
}

bool IsControllingTerminalDevice(const std::string& device) {
  struct stat info {};
  // stat() follows symbolic links, so a link to the terminal matches as well.
  if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const dev_t tty = ControllingTerminalDevice();
  return tty != 0 && info.st_rdev == tty;
}

bool DoorHasTerminal() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  ::close(tty);
  return true;
}

std::string DoorTerminalUnfit() {
  std::string problem = TerminalTypeProblem(std::getenv("TERM"));
  if (!problem.empty()) return problem;
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return {};
  winsize size {};
  // Zero columns means the size is unknown, which is not held against the terminal.
  if (::ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    problem = TerminalSizeProblem(size.ws_col, size.ws_row);
  }
  ::close(tty);
  return problem;
}

}  // namespace kit
