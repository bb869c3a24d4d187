// Test harness: runs the curses console in a child process whose controlling
// terminal is a pseudo-terminal, and decodes what it draws with the
// tests' one console decoder (tests/support/harness_console.h, libvterm)
// (UTF-8, alternate screen on). The parent drives the child with small
// commands over a pipe and types into the terminal as a sysop would. Every
// wait is bounded; the child is killed when the harness goes.
#ifndef ZBX_TESTS_KIT_CONSOLE_PTY_CONSOLE_H_
#define ZBX_TESTS_KIT_CONSOLE_PTY_CONSOLE_H_

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/console/console.h"
#include "kit/console/status_line.h"
#include "kit/screen/screen_model.h"
#include "tests/support/harness_console.h"

namespace test_support {

struct PtyOptions {
  int cols = 80, rows = 25;
  const char* term = "xterm-256color";  // null: TERM unset
  bool controlling_tty = true;
  std::vector<std::pair<std::string, std::string>> env;
};

// Commands the child understands; each is answered with one payload.
enum : char {
  kCmdOpen = 'o',  // -> "" or OpenCursesConsole's message
  kCmdFeed = 'f',  // arg: bytes for the child's screen model
  kCmdRender = 'r',
  kCmdStatus = 's',  // arg "1"/"0": STANDARD status rows, shown or hidden
  kCmdKeys = 'k',    // arg: how many keys to wait for -> 3 bytes a key
  kCmdPrompt = 'p',  // arg: default name -> the name entered
  kCmdClose = 'c',
  kCmdRestore = 'x',  // RestoreConsoleTerminal()
  kCmdSuspend = 'u',
  kCmdResume = 'v',
  kCmdPollFd = 'h',  // -> "open" or "closed" (poll_fd() is -1)
};

inline constexpr const char* kPromptTitle = "Zembrayl 32 bit IGM - Profile";

// Bytes for a failure message: controls and high bytes as \xNN.
inline std::string PrintableBytes(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

namespace pty_detail {

inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

inline bool ReadAll(int fd, char* out, std::size_t len) {
  while (len > 0) {
    const ssize_t n = ::read(fd, out, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    len -= static_cast<std::size_t>(n);
  }
  return true;
}

inline std::string Frame(char tag, std::string_view payload) {
  std::string f(1, tag);
  const std::uint32_t len = static_cast<std::uint32_t>(payload.size());
  f.append(reinterpret_cast<const char*>(&len), sizeof len);
  f.append(payload);
  return f;
}

// Up to `want` keys, waiting at most 2 s for them; with 0, just lets the
// console take in what is pending (a resize) for 100 ms.
inline std::string ReadKeys(kit::Console& console, int want) {
  using Clock = std::chrono::steady_clock;
  const auto until =
      Clock::now() + std::chrono::milliseconds(want > 0 ? 2000 : 100);
  std::string out;
  int got = 0;
  for (;;) {
    kit::ConsoleKey key;
    while (console.ReadKey(&key)) {
      out.push_back(static_cast<char>(key.kind));
      out.push_back(static_cast<char>(key.code));
      out.push_back(static_cast<char>(key.action));
      ++got;
    }
    if ((want > 0 && got >= want) || Clock::now() >= until) return out;
    pollfd p{console.poll_fd(), POLLIN, 0};
    ::poll(&p, p.fd >= 0 ? 1 : 0, 20);
  }
}

[[noreturn]] inline void ChildMain(int cmd_fd, int answer_fd) {
  kit::ScreenModel model;
  std::unique_ptr<kit::Console> console;
  OdControl control{};
  std::snprintf(control.user_name, sizeof control.user_name, "Sysop Watcher");
  std::snprintf(control.user_location, sizeof control.user_location, "Here");
  for (;;) {
    char cmd = 0;
    std::uint32_t len = 0;
    if (!ReadAll(cmd_fd, &cmd, 1) ||
        !ReadAll(cmd_fd, reinterpret_cast<char*>(&len), sizeof len)) {
      ::_exit(0);
    }
    std::string arg(len, '\0');
    if (len > 0 && !ReadAll(cmd_fd, arg.data(), len)) ::_exit(0);
    std::string answer;
    switch (cmd) {
      case kCmdOpen: {
        std::string err;
        console = kit::OpenCursesConsole(&err);
        answer = console ? "" : (err.empty() ? "null without a message" : err);
        break;
      }
      case kCmdFeed:
        model.Feed(arg);
        break;
      case kCmdRender:
        if (console) console->Render(model);
        break;
      case kCmdStatus: {
        kit::StatusInput input;
        input.control = &control;
        input.minutes_left = 17;
        if (console) {
          console->SetStatus(
              kit::BuildStatusRows(kit::Personality::kStandard, input),
              arg == "1");
        }
        break;
      }
      case kCmdKeys:
        if (console) answer = ReadKeys(*console, std::atoi(arg.c_str()));
        break;
      case kCmdPrompt:
        if (console) answer = console->NamePrompt(kPromptTitle, arg);
        break;
      case kCmdClose:
        if (console) console->Close();
        break;
      case kCmdRestore:
        kit::RestoreConsoleTerminal();
        break;
      case kCmdSuspend:
        if (console) console->Suspend();
        break;
      case kCmdResume:
        if (console) console->Resume();
        break;
      case kCmdPollFd:
        answer = console && console->poll_fd() >= 0 ? "open" : "closed";
        break;
      default:
        answer = "unknown command";
    }
    if (!WriteAll(answer_fd, Frame('A', answer))) ::_exit(0);
  }
}

}  // namespace pty_detail

class PtyConsole {
 public:
  static constexpr auto kWait = std::chrono::seconds(5);

  explicit PtyConsole(const PtyOptions& options)
      : rows_(options.rows), cols_(options.cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.cols);
    int slave = -1;
    int cmd[2], answer[2];
    if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0 ||
        ::pipe(cmd) != 0 || ::pipe(answer) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::close(cmd[1]);
      ::close(answer[0]);
      ::setsid();
      ::signal(SIGHUP, SIG_IGN);  // a hang-up is the console's to notice
      if (options.controlling_tty) ::ioctl(slave, TIOCSCTTY, 0);
      if (options.term) {
        ::setenv("TERM", options.term, 1);
      } else {
        ::unsetenv("TERM");
      }
      for (const char* name : {"NO_COLOR", "LINES", "COLUMNS", "ESCDELAY"}) {
        ::unsetenv(name);
      }
      for (const auto& [name, value] : options.env) {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
      pty_detail::ChildMain(cmd[0], answer[1]);
    }
    ::close(slave);
    ::close(cmd[0]);
    ::close(answer[1]);
    cmd_fd_ = cmd[1];
    answer_fd_ = answer[0];
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    screen_ = std::make_unique<test_support::ConsoleScreen>(rows_, cols_);
  }

  ~PtyConsole() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, cmd_fd_, answer_fd_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  PtyConsole(const PtyConsole&) = delete;
  PtyConsole& operator=(const PtyConsole&) = delete;

  bool started() const { return pid_ > 0 && screen_ != nullptr; }

  // Sends a command and waits for its answer, decoding the terminal's output
  // meanwhile and after. *ok is false on a time-out or a dead child.
  std::string Call(char cmd, std::string_view arg = {}, bool* ok = nullptr) {
    Send(cmd, arg);
    return Answer(ok);
  }
  // The two halves of Call, for a command that waits on the keyboard.
  void Send(char cmd, std::string_view arg = {}) {
    pty_detail::WriteAll(cmd_fd_, pty_detail::Frame(cmd, arg));
  }
  std::string Answer(bool* ok = nullptr) {
    std::string answer;
    const bool got = ReadAnswer(&answer);
    Pump(0);  // the child's writes were done before it answered
    if (ok) *ok = got;
    return got ? answer : "<no answer>";
  }
  // Decodes bytes as if they had been on the terminal before (a shell's).
  void Preload(std::string_view bytes) {
    screen_->Feed(bytes);
  }

  // The terminal goes away, as when the sysop's window is closed.
  void HangUp() {
    Pump(0);
    ::close(master_);
    master_ = -1;
  }

  // Bytes typed on the console's keyboard.
  void Type(std::string_view bytes) { pty_detail::WriteAll(master_, bytes); }

  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
    rows_ = rows;
    cols_ = cols;
    screen_->Resize(rows, cols);
  }

  // Decodes output until `done` holds or the wait runs out.
  bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      Pump(20);
    }
    return true;
  }

  // Output bytes decoded so far.
  std::size_t bytes_seen() const { return bytes_seen_; }

  // The child's terminal modes (a pty master reports its slave's).
  termios Modes() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return t;
  }

  test_support::ConsoleCell CellAt(int row, int col) const {
    return screen_->CellAt(row, col);
  }
  // The cell's first character; a blank for an empty cell or the right
  // half of a wide one.
  char32_t GlyphAt(int row, int col) const {
    const std::string text = CellAt(row, col).text;
    if (text.empty()) return U' ';
    const auto b = [&](std::size_t i) {
      return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
    };
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (b(0) < 0xF0) {
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) |
           ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
  // Row text, one char32_t per cell.
  std::u32string Text(int row, int col, int len) const {
    std::u32string s;
    for (int c = col; c < col + len && c < cols_; ++c) s += GlyphAt(row, c);
    return s;
  }
  std::string Ascii(int row, int col, int len) const {
    std::string s;
    for (char32_t ch : Text(row, col, len)) {
      s.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    }
    return s;
  }
  VTermPos Cursor() const {
    return VTermPos{screen_->cursor_row(), screen_->cursor_col()};
  }

  // Indexed colour, -1 for the terminal's default.
  static int Fg(const test_support::ConsoleCell& c) { return c.fg.index; }
  static int Bg(const test_support::ConsoleCell& c) { return c.bg.index; }

 private:
  // Reads whatever the terminal has, waiting up to `wait_ms` for the first.
  void Pump(int wait_ms) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      bytes_seen_ += static_cast<std::size_t>(n);
      screen_->Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }

  bool ReadAnswer(std::string* answer) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    std::string got;
    for (;;) {
      if (got.size() >= 5) {
        std::uint32_t len = 0;
        std::memcpy(&len, got.data() + 1, sizeof len);
        if (got.size() >= 5 + len) {
          *answer = got.substr(5, len);
          return true;
        }
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      pollfd fds[2] = {{answer_fd_, POLLIN, 0}, {master_, POLLIN, 0}};
      if (::poll(fds, master_ < 0 ? 1 : 2, 20) < 0 && errno != EINTR) {
        return false;
      }
      if (fds[1].revents & POLLIN) Pump(0);
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        char buf[512];
        const ssize_t n = ::read(answer_fd_, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<std::size_t>(n));
      }
    }
  }

  int rows_, cols_;
  int master_ = -1, cmd_fd_ = -1, answer_fd_ = -1;
  pid_t pid_ = -1;
  std::unique_ptr<test_support::ConsoleScreen> screen_;  // the one decoder
  std::size_t bytes_seen_ = 0;
};

}  // namespace test_support

#endif  // ZBX_TESTS_KIT_CONSOLE_PTY_CONSOLE_H_
