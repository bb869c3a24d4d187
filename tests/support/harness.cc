// DoorProcess: files, collecting output, waiting, ending the child.
// Starting it is in harness_spawn.cc.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {
namespace {

namespace fs = std::filesystem;

// Enough to drain any channel after the child is gone, while a child that
// never stops writing cannot keep WaitExit busy for ever.
constexpr int kMaxDrainReads = 4096;

// Uses the steady clock, so a change of the system time cannot stretch or cut short a deadline.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Stops at 0 because poll() takes a negative timeout as no limit: a deadline of 1000 seen at 1300
// gives 0, not -300.
int Remaining(std::int64_t deadline) {
  const std::int64_t left = deadline - NowMs();
  return left > 0 ? static_cast<int>(left) : 0;
}


// Gives a descriptor that polls readable once the process ends, or -1 when the headers or the
// kernel lack the call; WaitExit then falls back to short waits.
int PidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

std::string Describe(const ExitResult& result) {
  switch (result.how) {
    case ExitResult::How::kExited:
      return "exited " + std::to_string(result.code);
    case ExitResult::How::kSignaled:
      return "killed by signal " + std::to_string(result.signal);
    case ExitResult::How::kTimedOut:
      return "still running";
    case ExitResult::How::kNotStarted:
      break;
  }
  return "not started";
}

// temp_ is built before this body runs. If that failed, temp_dir_ stays empty, which tells the
// destructor there is nothing to keep. SIGPIPE stays ignored for the whole test process.
DoorProcess::DoorProcess() {
  // Writing to a child that has gone must fail, not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  if (!temp_.ok()) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  temp_dir_ = temp_.path();
  work_dir_ = temp_.Sub("work");
  if (!fs::is_directory(work_dir_)) ADD_FAILURE() << "cannot make " << work_dir_;
}

// The blocking wait can be used because SIGKILL cannot be caught. temp_ is destroyed only after
// this body, so Keep() still takes effect here.
DoorProcess::~DoorProcess() {
  if (running()) {
    Kill(SIGKILL);
    Reap(/*block=*/true);
  }
  CloseFd(&caller_fd_);
  CloseFd(&caller_out_fd_);
  CloseFd(&pty_fd_);
  if (temp_dir_.empty()) return;
  const char* keep = std::getenv("ZBX_KEEP_WORK");
  if (keep && std::string_view(keep) == "1") {
    std::fprintf(stderr, "harness: kept %s\n", temp_dir_.c_str());
    temp_.Keep();
  }
}

std::string DoorProcess::PathOf(std::string_view name) const {
  return work_dir_ + "/" + std::string(name);
}

bool DoorProcess::WriteFile(std::string_view name, std::string_view bytes) {
  const fs::path path = PathOf(name);
  std::error_code ec;
  // The error is dropped because a missing directory makes the open below fail. The one check
  // after close() covers that, the write and the final flush.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    ADD_FAILURE() << "cannot write " << path;
    return false;
  }
  return true;
}

bool DoorProcess::CopyAsset(std::string_view asset, std::string_view as_name) {
  const fs::path from = fs::path(ZBX_SOURCE_DIR) / "assets" / asset;
  const std::string name =
      as_name.empty() ? from.filename().string() : std::string(as_name);
  return CopyFileIn(from.string(), name);
}

bool DoorProcess::CopyScreenFiles() {
  for (const char* art : kScreenFiles) {
    if (!CopyAsset(art)) return false;
  }
  return true;
}

bool DoorProcess::CopyFileIn(const std::string& from_path,
                             std::string_view as_name) {
  std::ifstream in(from_path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << from_path;
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return WriteFile(as_name, bytes.str());
}

std::string DoorProcess::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool DoorProcess::Exists(std::string_view name) const {
  std::error_code ec;
  return fs::exists(PathOf(name), ec);
}

std::string DoorProcess::StdoutLog() const {
  std::ifstream in(temp_dir_ + "/stdout.log", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string DoorProcess::StderrLog() const {
  std::ifstream in(temp_dir_ + "/stderr.log", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void DoorProcess::CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// For kConsole and kNone the caller part is false; an open pty counts by itself, whatever the
// link.
bool DoorProcess::AnyChannelOpen() const {
  const bool caller_open =
      !caller_eof_ && (link_ == CallerLink::kSocket ? caller_fd_ >= 0
                       : link_ == CallerLink::kStdio ? caller_out_fd_ >= 0
                                                     : false);
  return caller_open || (pty_fd_ >= 0 && !pty_eof_);
}

// One poll() covers at most three descriptors: caller, pty and `wake`. Only the first two are
// read, so a wait ended by `wake` alone returns false and the calling method must test its own
// condition again. With no descriptors, poll() just sleeps out the timeout.
bool DoorProcess::Pump(int timeout_ms, const pollfd* wake) {
  pollfd fds[3];
  nfds_t count = 0;
  const int caller_read = link_ == CallerLink::kStdio ? caller_out_fd_
                          : link_ == CallerLink::kSocket ? caller_fd_
                                                          : -1;
  if (caller_read >= 0 && !caller_eof_) fds[count++] = {caller_read, POLLIN, 0};
  if (pty_fd_ >= 0 && !pty_eof_) fds[count++] = {pty_fd_, POLLIN, 0};
  const nfds_t channels = count;
  if (wake != nullptr) fds[count++] = *wake;
  int ready;
  do {
    ready = ::poll(count ? fds : nullptr, count, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  bool got = false;
  char buf[8192];
  for (nfds_t i = 0; i < channels; ++i) {
    if (fds[i].revents == 0) continue;
    const bool is_pty = fds[i].fd == pty_fd_;
    // Reads until the channel is empty, which relies on non-blocking descriptors: a blocking one
    // would hang here after its last byte.
    for (;;) {
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        got = true;
        const std::string_view bytes(buf, static_cast<std::size_t>(n));
        if (is_pty) {
          console_output_.append(bytes);
          screen_->Feed(bytes);
          if (link_ == CallerLink::kConsole) output_.append(bytes);
        } else {
          output_.append(bytes);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // End of file, or EIO from a pty whose other side has gone.
      (is_pty ? pty_eof_ : caller_eof_) = true;
      break;
    }
  }
  return got;
}

// done() runs again only when bytes have arrived, so it should depend on collected output, not on
// time or outside state.
bool DoorProcess::WaitFor(const std::function<bool()>& done, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  if (done()) return true;
  for (;;) {
    if (!AnyChannelOpen()) return false;  // nothing more can arrive
    const int left = Remaining(deadline);
    if (left == 0) return false;
    if (Pump(left) && done()) return true;
  }
}

// Loops because Pump returns at the first output. It lasts the full `ms` even when the channels
// are closed.
std::string DoorProcess::ReadFor(int ms) {
  const std::size_t start = output_.size();
  const std::int64_t deadline = NowMs() + ms;
  for (int left = ms; left > 0; left = Remaining(deadline)) Pump(left);
  return output_.substr(start);
}

// New bytes in output_ restart the quiet time: with quiet_ms 200, a byte at 150 ms moves the end
// to about 350 ms. Console bytes that are not also the caller's do not restart it. The deadline is
// looked at only after new output, and closed channels count as quiet.
bool DoorProcess::WaitQuiet(int quiet_ms, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    if (!AnyChannelOpen()) return true;
    const std::size_t before = output_.size();
    const std::int64_t quiet_until = NowMs() + quiet_ms;
    for (int left = quiet_ms; left > 0 && output_.size() == before;
         left = Remaining(quiet_until)) {
      Pump(left);
    }
    if (output_.size() == before) return true;
    if (Remaining(deadline) == 0) return false;
  }
}

bool DoorProcess::ReadUntil(std::string_view needle, int timeout_ms) {
  std::size_t found = std::string::npos;
  const bool ok = WaitFor(
      [&] {
        // Searches from the mark, not from the newest bytes, so a needle split over two reads is
        // found. With the mark at 10 and "Name" found at 14, the mark becomes 18; on failure it
        // stays at 10.
        found = output_.find(needle, read_mark_);
        return found != std::string::npos;
      },
      timeout_ms);
  if (ok) read_mark_ = found + needle.size();
  return ok;
}

// The view points into output_, so a later call that collects output can invalidate it.
std::string_view DoorProcess::Unread() const {
  return std::string_view(output_).substr(read_mark_);
}

const VtermScreen& DoorProcess::caller_screen() {
  // Feeds only what came since the last call: with 500 bytes collected and 300 fed, the last 200.
  // Feeding it all again would draw everything twice.
  if (caller_fed_ < output_.size()) {
    caller_screen_.Feed(std::string_view(output_).substr(caller_fed_));
    caller_fed_ = output_.size();
  }
  return caller_screen_;
}

const ConsoleScreen& DoorProcess::console_screen() const {
  static const ConsoleScreen kNoConsole(1, 1);
  return screen_ ? *screen_ : kNoConsole;
}

// Searches the rows joined by line feeds with their trailing spaces cut, so a `text` that ends in
// a row's trailing blanks is not found.
bool DoorProcess::ConsoleShows(std::string_view text, int timeout_ms) {
  if (!screen_) return false;
  return WaitFor(
      [&] { return screen_->Text().find(text) != std::string::npos; },
      timeout_ms);
}

bool DoorProcess::ResizeConsole(int rows, int cols) {
  if (pty_fd_ < 0 || !screen_) return false;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The pty goes first: if it refuses the size, the screen keeps its own and the two still agree.
  if (::ioctl(pty_fd_, TIOCSWINSZ, &ws) != 0) return false;
  screen_->Resize(rows, cols);
  return true;
}

bool DoorProcess::WriteTo(int* fd, std::string_view bytes, int timeout_ms) {
  const std::int64_t deadline = NowMs() + timeout_ms;
  while (!bytes.empty()) {
    if (*fd < 0) return false;
    // MSG_NOSIGNAL works only on sockets; pipes and the pty rely on the constructor having ignored
    // SIGPIPE.
    const ssize_t n = *fd == caller_fd_ && link_ == CallerLink::kSocket
                          ? ::send(*fd, bytes.data(), bytes.size(),
                                   MSG_NOSIGNAL)
                          : ::write(*fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const int left = Remaining(deadline);
    if (left == 0) return false;
    // Full: read what the child sends meanwhile, so neither side stalls.
    const pollfd room = {*fd, POLLOUT, 0};
    Pump(left, &room);
  }
  return true;
}

bool DoorProcess::Send(std::string_view bytes, int timeout_ms) {
  return WriteTo(link_ == CallerLink::kConsole ? &pty_fd_ : &caller_fd_,
                 bytes, timeout_ms);
}

bool DoorProcess::SendConsole(std::string_view bytes, int timeout_ms) {
  return WriteTo(&pty_fd_, bytes, timeout_ms);
}

// Collects the status once. Afterwards the pid may belong to another process, so reaped_ stops
// further waits and, through running(), further signals. ECHILD also sets it but leaves exit_
// unchanged, since no status can be had.
void DoorProcess::Reap(bool block) {
  if (pid_ <= 0 || reaped_) return;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    reaped_ = true;
    if (r == pid_ && WIFEXITED(status)) {
      exit_.how = ExitResult::How::kExited;
      exit_.code = WEXITSTATUS(status);
    } else if (r == pid_ && WIFSIGNALED(status)) {
      exit_.how = ExitResult::How::kSignaled;
      exit_.signal = WTERMSIG(status);
    }
  }
}

ExitResult DoorProcess::WaitExit(int timeout_ms) {
  if (pid_ <= 0) return exit_;
  if (!reaped_) {
    const std::int64_t deadline = NowMs() + timeout_ms;
    const int pidfd = PidFdOpen(pid_);
    for (;;) {
      Reap(/*block=*/false);
      if (reaped_) break;
      const int left = Remaining(deadline);
      if (left == 0) break;
      // Sleep until output arrives or the child ends (with a pidfd; without
      // one, look again every few milliseconds).
      if (pidfd >= 0) {
        const pollfd ended = {pidfd, POLLIN, 0};
        Pump(left, &ended);
      } else {
        Pump(std::min(left, 5));
      }
    }
    if (pidfd >= 0) ::close(pidfd);
    if (!reaped_) {
      // A timeout is returned without being stored in exit_, so a later call can wait again and
      // get the real result.
      ExitResult still;
      still.how = ExitResult::How::kTimedOut;
      return still;
    }
  }
  // The child may have written just before it ended. Pump(0) does not wait and turns false once
  // nothing is left to read, so this needs no end of file.
  for (int i = 0; i < kMaxDrainReads && Pump(0); ++i) {
  }
  return exit_;
}

void DoorProcess::Kill(int sig) {
  if (!running()) return;
  // A negative pid addresses the process group, reaching processes the child started; if that
  // fails, the child alone is signalled.
  if (::kill(-pid_, sig) != 0) ::kill(pid_, sig);
}

// Setting the end flag makes AnyChannelOpen stop counting the channel, so WaitFor gives up unless
// a pty is still open.
void DoorProcess::CloseCallerSide() {
  switch (link_) {
    case CallerLink::kSocket:
      CloseFd(&caller_fd_);
      caller_eof_ = true;
      break;
    case CallerLink::kStdio:
      CloseFd(&caller_fd_);
      CloseFd(&caller_out_fd_);
      caller_eof_ = true;
      break;
    case CallerLink::kConsole:
      CloseFd(&pty_fd_);
      pty_eof_ = true;
      break;
    case CallerLink::kNone:
      break;
  }
}

}  // namespace test_support
