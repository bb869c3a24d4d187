// End-to-end harness: runs the door (or any program) as a child process in a
// fresh work directory, plays the caller on a socket, pipes or a pty, and
// collects what the caller and the sysop's console receive.
//
// Every wait is bounded and sleeps in poll(). The destructor kills the
// child's process group, reaps it and removes the temporary directory (kept
// when the environment has ZBX_KEEP_WORK=1, for debugging).
#ifndef ZBX_TESTS_SUPPORT_HARNESS_H_
#define ZBX_TESTS_SUPPORT_HARNESS_H_

#include <poll.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/harness_console.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vterm_screen.h"

namespace test_support {

// How the caller reaches the child.
enum class CallerLink {
  kSocket,   // a socketpair; the child's end is descriptor `handle_fd`
  kStdio,    // pipes on the child's stdin and stdout
  kNone,     // stdin from /dev/null, stdout to the stdout log
  kConsole,  // the caller sits at the console: the pty (local mode)
};

struct DoorOptions {
  std::string binary = ZBX_DOOR_BINARY;
  std::vector<std::string> args;  // argv[1..]
  // Set in the child's environment (replacing a value already there). The
  // child starts from a small clean environment: PATH, HOME (the harness's
  // temporary directory), LANG/LC_ALL=C.UTF-8, TERM (xterm-256color with a
  // pty, else dumb), and the sanitizer and TZ variables if the test has them.
  std::vector<std::pair<std::string, std::string>> env;
  CallerLink link = CallerLink::kSocket;
  // kSocket: append "-HANDLE <handle_fd>" to the arguments. Turn off when the
  // descriptor is named in a drop file instead.
  bool pass_handle = true;
  int handle_fd = 3;
  // kSocket: the socket is also the child's stdin, stdout and stderr, as
  // inetd and systemd's Accept=yes hand a connection over.
  bool socket_on_stdio = false;
  // kSocket: a TCP connection over loopback instead of a socketpair, as a
  // BBS's internal passthru is.
  bool tcp_loopback = false;
  // Bytes the caller typed before the door started (the Enter that ended a
  // BBS's menu prompt): already waiting on the channel when it starts.
  std::string typed_before_start;
  // With a pty: put it in the raw mode a BBS leaves it in (no echo, no
  // line editing, no output processing) before the child starts, instead
  // of the kernel's cooked default.
  bool pty_raw = false;
  // Run the child in a pseudo-terminal of rows x cols as its controlling
  // terminal and on its stdin/stdout/stderr (where the link does not use
  // them): the sysop's console. Implied by kConsole.
  bool pty = false;
  int rows = 25;
  int cols = 80;
  // Signals blocked in the child as it execs (all others unblocked), as a
  // BBS that starts doors from a thread with them blocked leaves them.
  std::vector<int> blocked_signals;
};

struct ExitResult {
  enum class How { kExited, kSignaled, kTimedOut, kNotStarted };
  How how = How::kNotStarted;
  int code = -1;    // kExited: the exit code
  int signal = 0;   // kSignaled: the signal
  bool Exited(int expected_code) const {
    return how == How::kExited && code == expected_code;
  }
};
// "exited 0", "killed by signal 9", "still running", "not started".
std::string Describe(const ExitResult& result);

// The door's screen files in assets/, every one the program sends.
inline constexpr const char* kScreenFiles[] = {
    "propen.ans", "profile.ans", "pr.ans",
    "prhelp.ans", "prline.ans",  "prline2.ans"};

class DoorProcess final {
 public:
  // Makes the temporary directory and its work directory, the child's
  // current directory.
  DoorProcess();
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Files in the work directory. Names may contain subdirectories, which are
  // made as needed. False (with a test failure added) on an I/O error.
  const std::string& work_dir() const { return work_dir_; }
  std::string PathOf(std::string_view name) const;
  bool WriteFile(std::string_view name, std::string_view bytes);
  // Copies ZBX_SOURCE_DIR/assets/<asset> to <as_name> (default: the asset's
  // base name).
  bool CopyAsset(std::string_view asset, std::string_view as_name = {});
  // Copies every screen file of kScreenFiles in.
  bool CopyScreenFiles();
  bool CopyFileIn(const std::string& from_path, std::string_view as_name);
  // Whole content; "" when missing (use Exists to tell apart).
  std::string ReadFile(std::string_view name) const;
  bool Exists(std::string_view name) const;

  // Starts the child; at most once per DoorProcess. False, with the reason
  // in error(), when the pipes or the pty cannot be made or exec fails.
  bool Start(const DoorOptions& options);
  bool Start(std::vector<std::string> args,
             CallerLink link = CallerLink::kSocket);
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // To the caller's channel (the pty for kConsole). Waits at most
  // `timeout_ms` for room, reading output meanwhile. False if not all bytes
  // went (the channel is closed or full).
  bool Send(std::string_view bytes, int timeout_ms = 2000);
  // The harness's end of the caller's channel (socket, or the stdin pipe),
  // for a test that plays a caller who writes without ever reading. -1
  // when there is none. Non-blocking.
  int caller_fd() const { return caller_fd_; }
  // Keys typed at the console (the pty), for sysop keys.
  bool SendConsole(std::string_view bytes, int timeout_ms = 2000);

  // What the caller received so far (raw bytes; the pty's bytes for
  // kConsole). The harness answers nothing to telnet negotiation.
  const std::string& output() const { return output_; }
  // Collects for `ms` and returns the bytes that arrived meanwhile.
  std::string ReadFor(int ms);
  // Collects until nothing has arrived for `quiet_ms`: output paced to the
  // caller's link comes over time. False when it is still coming after
  // `timeout_ms`.
  bool WaitQuiet(int quiet_ms = 200, int timeout_ms = 10000);
  // Expect-style: waits until `needle` appears in output() after the read
  // mark, then moves the mark past it. False on timeout or when the channel
  // closed without it.
  bool ReadUntil(std::string_view needle, int timeout_ms = 3000);
  // Waits until the door has drawn the first blocks of its splash. Keys
  // sent before the door is up answer the BBS, not the door, and the door
  // drops them: send the first key after this.
  bool WaitForSplash(int timeout_ms = 5000) {
    return WaitFor([this] { return output_.size() > 200; }, timeout_ms);
  }
  // Output after the read mark.
  std::string_view Unread() const;
  // Moves the read mark to the end of what arrived so far.
  void MarkAllRead() { read_mark_ = output_.size(); }
  // Collects output until `done()` holds (checked after every read and once
  // at the start). False on timeout.
  bool WaitFor(const std::function<bool()>& done, int timeout_ms = 3000);

  // The caller's screen: what arrived so far, decoded by libvterm as a BBS
  // terminal shows it (CP437, form feed clears). Fed as output arrives.
  const VtermScreen& caller_screen();

  // The console (pty modes): raw bytes and the screen they make.
  const std::string& console_output() const { return console_output_; }
  const ConsoleScreen& console_screen() const;
  // Waits until some row of the console screen contains `text`.
  bool ConsoleShows(std::string_view text, int timeout_ms = 3000);
  // Changes the pty size (the child gets SIGWINCH) and the screen's.
  bool ResizeConsole(int rows, int cols);

  // The child's stdout (kSocket/kNone) and stderr (non-pty modes) logs.
  std::string StdoutLog() const;
  std::string StderrLog() const;

  // Waits for the child to end, collecting output meanwhile, then reads
  // what is left in the channels. Repeated calls return the same result.
  ExitResult WaitExit(int timeout_ms = 5000);
  bool running() const { return pid_ > 0 && !reaped_; }
  // Signals the child's process group.
  void Kill(int sig = 9);
  // The caller hangs up: closes the harness's end of the caller's channel
  // (the pty master for kConsole).
  void CloseCallerSide();

  struct ChildEnds;  // the child's descriptors while it is being started

 private:
  bool OpenPty(const DoorOptions& options, ChildEnds* ends);
  bool OpenChannels(const DoorOptions& options, bool use_pty,
                    ChildEnds* ends);
  // Reads what is ready on the open channels, waiting at most `timeout_ms`
  // for the first byte. True if anything arrived.
  // `wake`, when given, also ends the wait.
  bool Pump(int timeout_ms, const pollfd* wake = nullptr);
  bool AnyChannelOpen() const;
  bool WriteTo(int* fd, std::string_view bytes, int timeout_ms);
  void Reap(bool block);
  void CloseFd(int* fd);

  test_support::TempDir temp_;  // removed last, after the child is gone
  std::string temp_dir_;
  std::string work_dir_;
  std::string error_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  ExitResult exit_;
  CallerLink link_ = CallerLink::kSocket;

  int caller_fd_ = -1;      // socket, or the stdin pipe's write end
  int caller_out_fd_ = -1;  // the stdout pipe's read end (kStdio)
  int pty_fd_ = -1;         // the pty master
  bool caller_eof_ = false;  // the child's end of the caller channel closed
  bool pty_eof_ = false;
  std::string output_;
  std::size_t read_mark_ = 0;
  std::string console_output_;
  std::unique_ptr<ConsoleScreen> screen_;
  VtermScreen caller_screen_;
  std::size_t caller_fed_ = 0;  // output_ bytes fed to caller_screen_
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_HARNESS_H_
