// The console on the door's own terminal, through ncursesw. What the caller
// sees is composed into a grid of CP437 cells, compared with a shadow of what
// the terminal shows, and only changed cells are drawn, in one refresh.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string_view>

#include "kit/console/console.h"
#include "kit/console/frame.h"
#include "kit/console/name_prompt.h"
#include "kit/console/sysop_keys.h"
#include "kit/console/terminal_caps.h"
#include "kit/screen/cp437.h"
#include "od_kit.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>  // last: it defines macros such as OK, ERR and timeout

namespace kit {
namespace {

// What RestoreConsoleTerminal needs, in storage a signal handler can reach:
// set while a console is open, cleared when it closes. Nothing else of the
// console lives outside the object.
struct SavedTerminal {
  volatile std::sig_atomic_t active = 0;
  int fd = -1;
  termios modes{};
  char reset[256] = {};  // sgr0, cnorm, rmkx, rmcup of the terminal type
  std::size_t reset_len = 0;
  bool atexit_registered = false;
};
SavedTerminal g_saved;

void AppendCapability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  const std::size_t len = std::strlen(cap);
  if (g_saved.reset_len + len > sizeof g_saved.reset) return;
  std::memcpy(g_saved.reset + g_saved.reset_len, cap, len);
  g_saved.reset_len += len;
}

constexpr int kEscDelayMs = 25;
constexpr wint_t kEsc = 27;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;

// Codes we give xterm's Alt+Up / Alt+Down when the terminal type names none.
constexpr int kOwnAltUp = KEY_MAX + 1;
constexpr int kOwnAltDown = KEY_MAX + 2;

struct ExtendedKey {
  int curses_code;
  std::uint8_t scan;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {KEY_UP, OD_KEY_UP},      {KEY_DOWN, OD_KEY_DOWN},
    {KEY_LEFT, OD_KEY_LEFT},  {KEY_RIGHT, OD_KEY_RIGHT},
    {KEY_HOME, OD_KEY_HOME},  {KEY_END, OD_KEY_END},
    {KEY_IC, OD_KEY_INSERT},  {KEY_DC, OD_KEY_DELETE},
    {KEY_PPAGE, OD_KEY_PGUP}, {KEY_NPAGE, OD_KEY_PGDN},
    {KEY_F(1), OD_KEY_F1},    {KEY_F(2), OD_KEY_F2},
    {KEY_F(3), OD_KEY_F3},    {KEY_F(4), OD_KEY_F4},
    {KEY_F(5), OD_KEY_F5},    {KEY_F(6), OD_KEY_F6},
    {KEY_F(7), OD_KEY_F7},    {KEY_F(8), OD_KEY_F8},
    {KEY_F(9), OD_KEY_F9},    {KEY_F(10), OD_KEY_F10},
};

std::optional<std::uint8_t> ScanFor(int curses_code) {
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.curses_code == curses_code) return k.scan;
  }
  return std::nullopt;
}

ConsoleKey CharKey(std::uint8_t code) {
  return ConsoleKey{ConsoleKey::Kind::kChar, code, SysopAction::kNone};
}
ConsoleKey ExtKey(std::uint8_t scan) {
  return ConsoleKey{ConsoleKey::Kind::kExtended, scan, SysopAction::kNone};
}
ConsoleKey SysopKey(SysopAction action) {
  return ConsoleKey{ConsoleKey::Kind::kSysop, 0, action};
}

// Chooses a UTF-8 character type for ncursesw: the environment's if it is
// UTF-8, else C.UTF-8. Returns false when neither is to be had.
bool UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr &&
      std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return true;
  }
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

class CursesConsole final : public Console {
 public:
  CursesConsole(int fd, FILE* in, FILE* out, SCREEN* screen,
                std::string saved_locale, bool utf8);
  ~CursesConsole() override { Close(); }
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  void Render(const ScreenModel& model) override;
  void SetStatus(const StatusRows& rows, bool visible) override;
  int poll_fd() const override {
    return (closed_ || suspended_ || hung_up_) ? -1 : fd_;
  }
  bool ReadKey(ConsoleKey* key) override;
  void Suspend() override;
  void Resume() override;
  std::string NamePrompt(const std::string& title,
                         const std::string& default_name) override;
  void Close() override;

 private:
  void SetUpColours();
  void SetUpGlyphs(bool utf8);
  void SetUpAltArrows();
  // Draws the wanted grid (the prompt's while it is up) against the shadow.
  void Draw();
  void DrawCell(int row, int col, const Cell& cell);
  void OnResize();
  std::optional<ConsoleKey> FromCharacter(wint_t ch);
  std::optional<ConsoleKey> FromKeyCode(int code);
  std::optional<ConsoleKey> AfterEscape();
  void CheckHangUp();

  const int fd_;
  FILE* const in_;
  FILE* const out_;
  SCREEN* const screen_;
  const std::string saved_locale_;
  ColorMode color_mode_ = ColorMode::kNone;
  int pairs_ = 0;
  std::array<wchar_t, 256> glyphs_{};
  int alt_up_code_ = kOwnAltUp;
  int alt_down_code_ = kOwnAltDown;

  CellGrid frame_{};   // what the console should show
  CellGrid shadow_{};  // what the terminal shows
  bool shadow_valid_ = false;
  std::optional<CellGrid> prompt_;  // frame_ with the name prompt over it
  StatusRows status_{};
  bool status_visible_ = true;
  int cursor_row_ = 0, cursor_col_ = 0;
  int drawn_cursor_row_ = -1, drawn_cursor_col_ = -1;

  std::deque<ConsoleKey> pending_;
  bool too_small_ = false;
  bool suspended_ = false;
  bool hung_up_ = false;
  bool closed_ = false;
};

CursesConsole::CursesConsole(int fd, FILE* in, FILE* out, SCREEN* screen,
                             std::string saved_locale, bool utf8)
    : fd_(fd),
      in_(in),
      out_(out),
      screen_(screen),
      saved_locale_(std::move(saved_locale)) {
  set_escdelay(kEscDelayMs);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);
  SetUpColours();
  SetUpGlyphs(utf8);
  SetUpAltArrows();
  for (auto& row : frame_) row.fill(Cell{' ', 0x07});
  OnResize();
}

void CursesConsole::SetUpColours() {
  const bool no_color = NoColorRequested(std::getenv("NO_COLOR"));
  if (!no_color && has_colors()) start_color();
  color_mode_ = ChooseColorMode(has_colors(), COLORS, COLOR_PAIRS, no_color);
  if (color_mode_ == ColorMode::kNone) return;
  pairs_ = COLOR_PAIRS;
  if (GreyOnBlackIsPairZero(color_mode_, pairs_)) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
  const int fgs = color_mode_ == ColorMode::kSixteen ? 16 : 8;
  for (short bg = 0; bg < 8; ++bg) {
    for (short fg = 0; fg < fgs; ++fg) {
      const short pair = PairFor(fg, bg, color_mode_, pairs_);
      if (pair != 0) init_pair(pair, fg, bg);
    }
  }
}

void CursesConsole::SetUpGlyphs(bool utf8) {
  for (int b = 0; b < 256; ++b) {
    wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(b));
    // A terminal without UTF-8 gets ASCII only; a glyph the locale cannot
    // show in one cell would shift the row.
    if ((!utf8 && glyph > 126) || wcwidth(glyph) != 1) glyph = L'?';
    glyphs_[b] = glyph;
  }
  glyphs_[0] = L' ';
}

void CursesConsole::SetUpAltArrows() {
  struct {
    const char* sequence;
    int own;
    int* code;
  } arrows[] = {{"\033[1;3A", kOwnAltUp, &alt_up_code_},
                {"\033[1;3B", kOwnAltDown, &alt_down_code_}};
  for (auto& a : arrows) {
    const int known = key_defined(a.sequence);
    if (known > 0) {
      *a.code = known;
    } else {
      define_key(a.sequence, a.own);
      *a.code = a.own;
    }
  }
}

void CursesConsole::SetStatus(const StatusRows& rows, bool visible) {
  status_ = rows;
  status_visible_ = visible;
}

void CursesConsole::Render(const ScreenModel& model) {
  frame_ = ComposeFrame(model, status_, status_visible_);
  const int last_row = status_visible_ ? kScreenRows - 3 : kScreenRows - 1;
  cursor_row_ = std::min(model.cursor_row(), last_row);
  cursor_col_ = std::min(model.cursor_col(), kScreenCols - 1);
  if (!prompt_) Draw();
}

void CursesConsole::DrawCell(int row, int col, const Cell& cell) {
  const CellStyle style = StyleForAttr(cell.attr, color_mode_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  const short pair = PairFor(style.fg, style.bg, color_mode_, pairs_);
  const wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cc);
}

void CursesConsole::Draw() {
  if (closed_ || suspended_ || too_small_) return;
  const CellGrid& want = prompt_ ? *prompt_ : frame_;
  bool changed = false;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (shadow_valid_ && shadow_[r][c] == want[r][c]) continue;
      DrawCell(r, c, want[r][c]);
      shadow_[r][c] = want[r][c];
      changed = true;
    }
  }
  shadow_valid_ = true;
  if (!changed && drawn_cursor_row_ == cursor_row_ &&
      drawn_cursor_col_ == cursor_col_) {
    return;
  }
  wmove(stdscr, cursor_row_, cursor_col_);
  drawn_cursor_row_ = cursor_row_;
  drawn_cursor_col_ = cursor_col_;
  wrefresh(stdscr);
}

void CursesConsole::OnResize() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  too_small_ = !TerminalSizeProblem(cols, rows).empty();
  shadow_valid_ = false;
  drawn_cursor_row_ = drawn_cursor_col_ = -1;
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  clearok(curscr, TRUE);
  if (too_small_) {
    const std::string notice = TerminalSizeNotice(cols, rows);
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), cols);
    wmove(stdscr, 0, 0);
    wrefresh(stdscr);
    return;
  }
  Draw();
}

std::optional<ConsoleKey> CursesConsole::FromCharacter(wint_t ch) {
  if (ch == 127) return CharKey(kBackspace);  // what Backspace sends here
  if (ch < 128) return CharKey(static_cast<std::uint8_t>(ch));
  const int cp437 = UnicodeToCp437(static_cast<char32_t>(ch));
  if (cp437 < 128) return std::nullopt;  // no CP437 form, or a control glyph
  return CharKey(static_cast<std::uint8_t>(cp437));
}

std::optional<ConsoleKey> CursesConsole::FromKeyCode(int code) {
  if (code == KEY_RESIZE) {
    OnResize();
    return std::nullopt;
  }
  if (code == KEY_BACKSPACE) return CharKey(kBackspace);
  if (code == KEY_ENTER) return CharKey(kEnter);
  if (code == alt_up_code_) {
    if (auto action = SysopActionForAltScan(OD_KEY_UP))
      return SysopKey(*action);
  }
  if (code == alt_down_code_) {
    if (auto action = SysopActionForAltScan(OD_KEY_DOWN)) {
      return SysopKey(*action);
    }
  }
  if (auto scan = ScanFor(code)) return ExtKey(*scan);
  return std::nullopt;
}

// ESC has been read. What follows at once is the key pressed with Alt; by
// now ncurses has waited its escape delay for it.
std::optional<ConsoleKey> CursesConsole::AfterEscape() {
  wint_t next = 0;
  const int rc = wget_wch(stdscr, &next);
  if (rc == ERR) return CharKey(kEsc);
  if (rc == KEY_CODE_YES) {
    if (auto scan = ScanFor(static_cast<int>(next))) {
      if (auto action = SysopActionForAltScan(*scan)) return SysopKey(*action);
    }
    if (auto key = FromKeyCode(static_cast<int>(next)))
      pending_.push_back(*key);
    return CharKey(kEsc);
  }
  if (auto action = SysopActionForAltChar(static_cast<char32_t>(next))) {
    return SysopKey(*action);
  }
  // Not ours: the ESC and the key go on as they came.
  if (next == kEsc) {
    pending_.push_back(CharKey(kEsc));
  } else if (auto key = FromCharacter(next)) {
    pending_.push_back(*key);
  }
  return CharKey(kEsc);
}

void CursesConsole::CheckHangUp() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    hung_up_ = true;
  }
}

bool CursesConsole::ReadKey(ConsoleKey* key) {
  if (!pending_.empty()) {
    *key = pending_.front();
    pending_.pop_front();
    return true;
  }
  if (closed_ || suspended_ || hung_up_) return false;
  for (;;) {
    wint_t ch = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) {
      CheckHangUp();
      return false;
    }
    std::optional<ConsoleKey> got;
    if (rc == KEY_CODE_YES) {
      got = FromKeyCode(static_cast<int>(ch));
    } else if (ch == kEsc) {
      got = AfterEscape();
    } else {
      got = FromCharacter(ch);
    }
    if (got) {
      *key = *got;
      return true;
    }
  }
}

void CursesConsole::Suspend() {
  if (closed_ || suspended_) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void CursesConsole::Resume() {
  if (closed_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  // The shell may have left the terminal at another size.
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  OnResize();
}

std::string CursesConsole::NamePrompt(const std::string& title,
                                      const std::string& default_name) {
  NameField field(default_name);
  const auto show = [&] {
    prompt_ = frame_;
    cursor_row_ = kFieldRow;
    cursor_col_ = DrawPromptWindow(*prompt_, title, field.text());
    Draw();
  };
  show();
  while (!field.done() && !closed_) {
    ConsoleKey key;
    while (!field.done() && ReadKey(&key)) {
      field.Apply(key);
      show();
    }
    if (field.done() || hung_up_ || suspended_) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
    // A resize interrupts the poll; ReadKey then redraws.
  }
  prompt_.reset();
  cursor_row_ = 0;
  cursor_col_ = 0;
  Draw();
  return field.text();
}

void CursesConsole::Close() {
  if (closed_) return;
  closed_ = true;
  // After RestoreConsoleTerminal (an exit path got there first) the terminal
  // is the sysop's again: draw nothing more on it.
  const bool restored = !g_saved.active;
  if (!suspended_ && !restored) {
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    wrefresh(stdscr);
    endwin();
  }
  delscreen(screen_);
  g_saved.active = 0;
  std::fclose(out_);
  std::fclose(in_);
  std::setlocale(LC_CTYPE, saved_locale_.c_str());
}

}  // namespace

namespace {

// The terminal's two streams for ncurses while the console is being opened;
// closed again unless handed on.
struct TtyStreams {
  FILE* in = nullptr;
  FILE* out = nullptr;
  int fd = -1;  // out's descriptor
  termios modes{};
  TtyStreams() = default;
  TtyStreams(const TtyStreams&) = delete;
  TtyStreams& operator=(const TtyStreams&) = delete;
  ~TtyStreams() {
    if (out != nullptr) std::fclose(out);
    if (in != nullptr) std::fclose(in);
  }
};

std::string SystemError(std::string_view what) {
  return "No local console: " + std::string(what) + " (" +
         std::strerror(errno) + ").";
}

// Opens the door's own terminal. Refuses one smaller than 80x25 before
// anything is drawn on it.
bool OpenTty(TtyStreams* tty, std::string* err) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *err = SystemError("the door has no terminal of its own");
    return false;
  }
  tty->out = ::fdopen(fd, "w");
  if (tty->out == nullptr) {
    *err = SystemError("/dev/tty");
    ::close(fd);
    return false;
  }
  tty->fd = fd;
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    *err = TerminalSizeProblem(ws.ws_col, ws.ws_row);
    if (!err->empty()) return false;
  }
  if (::tcgetattr(fd, &tty->modes) != 0) {
    *err = SystemError("/dev/tty is not a terminal");
    return false;
  }
  const int in_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  tty->in = in_fd < 0 ? nullptr : ::fdopen(in_fd, "r");
  if (tty->in == nullptr) {
    *err = SystemError("/dev/tty");
    if (in_fd >= 0) ::close(in_fd);
    return false;
  }
  return true;
}

void SaveForRestore(const TtyStreams& tty) {
  g_saved.fd = tty.fd;
  g_saved.modes = tty.modes;
  g_saved.reset_len = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    AppendCapability(cap);
  }
  g_saved.active = 1;
  if (!g_saved.atexit_registered) {
    g_saved.atexit_registered = true;
    std::atexit(RestoreConsoleTerminal);
  }
}

}  // namespace

std::unique_ptr<Console> OpenCursesConsole(std::string* err) {
  if (g_saved.active) {
    *err = "No local console: one is open already.";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  *err = TerminalTypeProblem(term);
  if (!err->empty()) return nullptr;
  TtyStreams tty;
  if (!OpenTty(&tty, err)) return nullptr;

  // ncursesw decides on UTF-8 from the locale when the screen is made.
  const std::string saved_locale = std::setlocale(LC_CTYPE, nullptr);
  const bool utf8 = UseUtf8Locale();
  SCREEN* screen = newterm(term, tty.out, tty.in);
  if (screen == nullptr) {
    std::setlocale(LC_CTYPE, saved_locale.c_str());
    *err = "No local console: the terminal type \"" + std::string(term) +
           "\" is unknown.";
    return nullptr;
  }
  set_term(screen);
  // The terminal type's size, when the terminal itself did not say.
  *err = TerminalSizeProblem(COLS, LINES);
  if (!err->empty()) {
    endwin();
    delscreen(screen);
    std::setlocale(LC_CTYPE, saved_locale.c_str());
    return nullptr;
  }
  SaveForRestore(tty);
  auto console = std::make_unique<CursesConsole>(tty.fd, tty.in, tty.out,
                                                 screen, saved_locale, utf8);
  tty.in = tty.out = nullptr;  // the console owns them now
  return console;
}

void RestoreConsoleTerminal() {
  if (!g_saved.active) return;
  g_saved.active = 0;
  const int saved_errno = errno;
  std::size_t done = 0;
  while (done < g_saved.reset_len) {
    const ssize_t n =
        ::write(g_saved.fd, g_saved.reset + done, g_saved.reset_len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::tcsetattr(g_saved.fd, TCSANOW, &g_saved.modes);
  errno = saved_errno;
}

}  // namespace kit
