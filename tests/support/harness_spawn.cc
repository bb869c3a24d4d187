// DoorProcess::Start: the child's descriptors, environment and exec.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tests/support/harness.h"

#ifndef CLOSE_RANGE_CLOEXEC
// For headers that lack the flag. close_range is called through syscall() below, so no C library
// wrapper is needed either.
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace test_support {
namespace {

// Call it straight after the failed call, before anything else can change errno.
std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Argument and environment arrays made before fork(), so that the child
// only calls async-signal-safe functions.
struct ExecStrings {
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  // Call it last: the pointers aim into the strings of `storage`, and adding another could move
  // them. Returning the struct by move keeps them valid, because a moved vector hands over its
  // elements where they are.
  void Freeze() {
    pointers.clear();
    for (std::string& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

ExecStrings ChildEnvironment(const DoorOptions& options, bool pty,
                             const std::string& home) {
  // Kept as pairs with each name once, since a program that meets a duplicate name in its
  // environment may take either value.
  std::vector<std::pair<std::string, std::string>> env;
  auto set = [&env](const std::string& name, const std::string& value) {
    for (auto& [n, v] : env) {
      if (n == name) {
        v = value;
        return;
      }
    }
    env.emplace_back(name, value);
  };
  const char* path = std::getenv("PATH");
  set("PATH", path ? path : "/usr/local/bin:/usr/bin:/bin");
  set("HOME", home);
  set("LANG", "C.UTF-8");
  set("LC_ALL", "C.UTF-8");
  set("TERM", pty ? "xterm-256color" : "dumb");
  for (const char* name :
       {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TZ"}) {
    if (const char* value = std::getenv(name)) set(name, value);
  }
  // Applied last, so the test's values win: {"TERM", "vt100"} turns the earlier TERM entry into
  // TERM=vt100 instead of adding a second one.
  for (const auto& [name, value] : options.env) set(name, value);
  ExecStrings out;
  for (const auto& [name, value] : env) out.storage.push_back(name + "=" + value);
  out.Freeze();
  return out;
}

// In the child after fork(): puts `from` on `to` without close-on-exec.
void ChildPlace(int from, int to) {
  // dup2 gives the copy a cleared close-on-exec flag only when the two numbers differ. MoveAbove
  // has lifted the ends above every target number, so they do.
  if (from >= 0) ::dup2(from, to);
}

// Marks instead of closing, because exec_report must stay open until exec: it closes by itself on
// success and can still carry errno on failure. A negative `keep` spares nothing from 3 up.
void ChildMarkOthersCloseOnExec(int keep) {
  const unsigned first = 3;
  bool done = true;
  // Two ranges leave a gap at `keep`: for 5 they are 3-4 and 6 to the end. For 3 the lower range
  // would run from 3 to 2, which close_range rejects, so it is skipped.
  if (keep >= 3) {
    if (static_cast<unsigned>(keep) > first &&
        ::syscall(SYS_close_range, first, keep - 1, CLOSE_RANGE_CLOEXEC) != 0) {
      done = false;
    }
    if (::syscall(SYS_close_range, keep + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
      done = false;
    }
  } else if (::syscall(SYS_close_range, first, ~0U, CLOSE_RANGE_CLOEXEC) !=
             0) {
    done = false;
  }
  if (done) return;
  const long max_fd = ::sysconf(_SC_OPEN_MAX);
  // Fallback, one descriptor at a time, for a kernel that refuses close_range or the flag. The
  // bound of 65536 also serves when the limit is unknown, unlimited or very large.
  for (int fd = 3; fd < (max_fd > 0 && max_fd < 65536 ? max_fd : 65536);
       ++fd) {
    if (fd != keep) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

// Both ends of one TCP connection over 127.0.0.1, close-on-exec.
bool TcpLoopbackPair(int sv[2]) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port is still 0 here, so the kernel picks a free one at bind; getsockname then puts the
  // real number into `addr` for the connect below. Tests running side by side cannot collide on a
  // port.
  bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr),
                          &len) == 0;
  sv[0] = ok ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  // The kernel completes the connection into the listen queue, so connect returns before accept4
  // is called and one thread can make both ends in turn.
  ok = sv[0] >= 0 &&
       ::connect(sv[0], reinterpret_cast<sockaddr*>(&addr), len) == 0;
  sv[1] = ok ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  ::close(listener);
  if (sv[1] >= 0) return true;
  if (sv[0] >= 0) ::close(sv[0]);
  return false;
}

void ChildResetSignals(const sigset_t& blocked) {
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  // A signal ignored by the test runner would stay ignored across exec, so the defaults are
  // restored by hand.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD,
                  SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGALRM}) {
    ::signal(sig, SIG_DFL);
  }
}

}  // namespace

bool DoorProcess::Start(std::vector<std::string> args, CallerLink link) {
  DoorOptions options;
  options.args = std::move(args);
  options.link = link;
  return Start(options);
}

// The child's ends of its descriptors, close-on-exec in the parent.
struct DoorProcess::ChildEnds {
  int in = -1;
  int out = -1;
  int err = -1;
  int handle = -1;
  int pty_slave = -1;
  int exec_report = -1;  // write end: exec's errno if it fails

  // Sets each descriptor to -1, so fail() may call this again after Start has already closed the
  // ends.
  void Close() {
    for (int* fd : {&in, &out, &err, &handle, &pty_slave, &exec_report}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  // Moves every end above `base`, so placing one on 0-2 or the handle
  // number cannot overwrite another.
  void MoveAbove(int base) {
    for (int* fd : {&in, &out, &err, &handle, &pty_slave, &exec_report}) {
      // With base 3, an end on 3 moves to the lowest free number from 4 up, while one already on 7
      // stays.
      if (*fd < 0 || *fd > base) continue;
      const int moved = ::fcntl(*fd, F_DUPFD_CLOEXEC, base + 1);
      ::close(*fd);
      *fd = moved;
    }
  }
};

namespace {

// After fork(), in the child: async-signal-safe calls only.
[[noreturn]] void ExecChild(const DoorProcess::ChildEnds& ends, int keep,
                            const char* work_dir, char* const* argv,
                            char* const* envp, const sigset_t& blocked) {
  ::setsid();
  // Taking a controlling terminal requires a session leader without one, so this must follow
  // setsid. That call also gives the child its own process group, which Kill signals.
  if (ends.pty_slave >= 0) ::ioctl(ends.pty_slave, TIOCSCTTY, 0);
  ChildPlace(ends.in, 0);
  ChildPlace(ends.out, 1);
  ChildPlace(ends.err, 2);
  if (keep >= 0) ChildPlace(ends.handle, keep);
  // After the placing, so the original ends are marked too and the new program sees just 0-2 and
  // `keep`.
  ChildMarkOthersCloseOnExec(keep);
  ChildResetSignals(blocked);
  // Done in the child, so the test's own current directory is unchanged. If it fails, control
  // drops to the errno report below, as for a failed exec.
  if (::chdir(work_dir) == 0) {
    // A relative path with a slash is resolved from work_dir, since chdir has already run; a bare
    // name is searched for on PATH.
    if (std::strchr(argv[0], '/') != nullptr) {
      ::execve(argv[0], argv, envp);
    } else {
      ::execvpe(argv[0], argv, envp);
    }
  }
  // Reached only when chdir or exec failed. Start turns this number into error(); _exit then
  // leaves without running the exit handlers or flushing the buffers copied from the parent.
  const int err = errno;
  [[maybe_unused]] ssize_t n = ::write(ends.exec_report, &err, sizeof err);
  ::_exit(127);
}

}  // namespace

bool DoorProcess::OpenPty(const DoorOptions& options, ChildEnds* ends) {
  // O_NOCTTY here and on the slave keeps the pty from becoming the test runner's own controlling
  // terminal.
  pty_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty_fd_ < 0 || ::grantpt(pty_fd_) != 0 || ::unlockpt(pty_fd_) != 0) {
    error_ = ErrnoText("posix_openpt");
    return false;
  }
  char name[128];
  if (::ptsname_r(pty_fd_, name, sizeof name) != 0) {
    error_ = ErrnoText("ptsname");
    return false;
  }
  // Set before the fork, so the child finds the right size the first time it asks.
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  ::ioctl(pty_fd_, TIOCSWINSZ, &ws);
  ends->pty_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends->pty_slave < 0) {
    error_ = ErrnoText("open pty");
    return false;
  }
  // The modes belong to the terminal, not to a descriptor, so the child inherits what is set here.
  if (options.pty_raw) {
    termios mode{};
    if (::tcgetattr(ends->pty_slave, &mode) == 0) {
      ::cfmakeraw(&mode);
      ::tcsetattr(ends->pty_slave, TCSANOW, &mode);
    }
  }
  screen_ = std::make_unique<ConsoleScreen>(options.rows, options.cols);
  return true;
}

// Fills `ends` in stages: the pty, then the link's own descriptors, then a default for each of
// stdin, stdout and stderr still at -1. On failure it leaves what it has opened for Start's fail()
// to close.
bool DoorProcess::OpenChannels(const DoorOptions& options, bool use_pty,
                               ChildEnds* ends) {
  if (use_pty && !OpenPty(options, ends)) return false;
  if (options.link == CallerLink::kSocket) {
    int sv[2];
    // The helper returns true on success and socketpair returns 0, so both branches are turned
    // into "true means failed".
    if (options.tcp_loopback ? !TcpLoopbackPair(sv)
                             : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC,
                                            0, sv) != 0) {
      error_ = ErrnoText("socketpair");
      return false;
    }
    caller_fd_ = sv[0];
    ends->handle = sv[1];
    // Separate duplicates, so that ChildEnds::Close can close every member exactly once.
    if (options.socket_on_stdio) {
      ends->in = ::fcntl(sv[1], F_DUPFD_CLOEXEC, 0);
      ends->out = ::fcntl(sv[1], F_DUPFD_CLOEXEC, 0);
      ends->err = ::fcntl(sv[1], F_DUPFD_CLOEXEC, 0);
    }
  } else if (options.link == CallerLink::kStdio) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
      error_ = ErrnoText("pipe");
      return false;
    }
    ends->in = in[0];
    caller_fd_ = in[1];
    if (::pipe2(out, O_CLOEXEC) != 0) {
      error_ = ErrnoText("pipe");
      return false;
    }
    caller_out_fd_ = out[0];
    ends->out = out[1];
  }
  // Without a pty the child has no terminal at all: /dev/null and logs.
  auto open_log = [this](const char* name) {
    return ::open((temp_dir_ + name).c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  };
  if (ends->in < 0) {
    ends->in = use_pty ? ::fcntl(ends->pty_slave, F_DUPFD_CLOEXEC, 0)
                       : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  if (ends->out < 0) {
    ends->out = use_pty ? ::fcntl(ends->pty_slave, F_DUPFD_CLOEXEC, 0)
                        : open_log("/stdout.log");
  }
  if (ends->err < 0) {
    ends->err = use_pty ? ::fcntl(ends->pty_slave, F_DUPFD_CLOEXEC, 0)
                        : open_log("/stderr.log");
  }
  if (ends->in < 0 || ends->out < 0 || ends->err < 0) {
    error_ = ErrnoText("child stdio");
    return false;
  }
  return true;
}

bool DoorProcess::Start(const DoorOptions& options) {
  if (pid_ > 0 || temp_dir_.empty()) {
    error_ = pid_ > 0 ? "already started" : "no work directory";
    return false;
  }
  link_ = options.link;
  const bool use_pty = options.pty || options.link == CallerLink::kConsole;

  ExecStrings argv;
  argv.storage.push_back(options.binary);
  for (const std::string& a : options.args) argv.storage.push_back(a);
  if (options.link == CallerLink::kSocket && options.pass_handle) {
    argv.storage.push_back("-HANDLE");
    argv.storage.push_back(std::to_string(options.handle_fd));
  }
  argv.Freeze();
  const ExecStrings envp = ChildEnvironment(options, use_pty, temp_dir_);

  ChildEnds ends;
  // Undoes a partial start. Set error_ before calling it, as the closes may change errno.
  auto fail = [&] {
    ends.Close();
    CloseFd(&caller_fd_);
    CloseFd(&caller_out_fd_);
    CloseFd(&pty_fd_);
    screen_.reset();
    return false;
  };
  if (!OpenChannels(options, use_pty, &ends)) return fail();
  // Tells a failed exec from a good one: both ends are close-on-exec, so a successful exec closes
  // the write end with nothing written.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error_ = ErrnoText("pipe");
    return fail();
  }
  ends.exec_report = report[1];
  if (!options.typed_before_start.empty()) {
    // Waits in the kernel's buffer until the child reads it. It has to fit there, since nothing is
    // reading yet.
    const int to = caller_fd_ >= 0 ? caller_fd_ : pty_fd_;
    const std::string& typed = options.typed_before_start;
    if (to < 0 || ::write(to, typed.data(), typed.size()) !=
                      static_cast<ssize_t>(typed.size())) {
      error_ = ErrnoText("typing before the start");
      ::close(report[0]);
      return fail();
    }
  }
  // Clears 0-2 and the handle number: handle_fd 3 moves the ends to 4 or higher, handle_fd 0 to 3
  // or higher.
  ends.MoveAbove(std::max(options.handle_fd, 2));
  const int keep = options.link == CallerLink::kSocket ? options.handle_fd : -1;

  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : options.blocked_signals) sigaddset(&blocked, sig);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ExecChild(ends, keep, work_dir_.c_str(), argv.pointers.data(),
              envp.pointers.data(), blocked);
  }
  // The parent's copies must go before the read below: with its own write end open, that read
  // would never see end of file.
  ends.Close();
  if (pid < 0) {
    ::close(report[0]);
    error_ = ErrnoText("fork");
    return fail();
  }
  pid_ = pid;
  reaped_ = false;
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // Zero bytes means exec succeeded; a whole int is the child's errno, and the child is about to
  // exit with 127, so it is reaped here.
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    Reap(/*block=*/true);
    pid_ = -1;
    error_ = "cannot run " + options.binary + ": " + std::strerror(child_errno);
    return fail();
  }
  // Only the harness's ends, and only now, so the early typing above used blocking writes.
  for (int fd : {caller_fd_, caller_out_fd_, pty_fd_}) {
    if (fd >= 0) SetNonBlocking(fd);
  }
  return true;
}

}  // namespace test_support
