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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>

#include "kit/console/console.h"
#include "kit/console/curses_keys.h"
#include "kit/console/frame.h"
#include "kit/console/name_prompt.h"
#include "kit/console/terminal_caps.h"
#include "kit/console/terminal_restore.h"
#include "kit/screen/cp437.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>  // last: it defines macros such as OK, ERR and timeout

namespace kit {
namespace {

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
  int poll_fd() const override { return (Live() && !hung_up_) ? fd_ : -1; }
  bool ReadKey(ConsoleKey* key) override;
  void Suspend() override;
  void Resume() override;
  std::string NamePrompt(const std::string& title,
                         const std::string& default_name,
                         const std::function<bool()>& give_up) override;
  void Close() override;

 private:
  // Neither closed nor suspended, and the terminal not taken back by
  // RestoreConsoleTerminal: only then may the console draw or read.
  bool Live() const {
    return !closed_ && !suspended_ && TerminalSavedForRestore();
  }
  void SetUpColours();
  void SetUpGlyphs(bool utf8);
  // Draws the wanted grid (the prompt's while it is up) against the shadow.
  void Draw();
  void DrawCell(int row, int col, const Cell& cell);
  void OnResize();
  void CheckHangUp();

  const int fd_;
  FILE* const in_;
  FILE* const out_;
  SCREEN* const screen_;
  const std::string saved_locale_;
  ColorMode color_mode_ = ColorMode::kNone;
  int pairs_ = 0;
  std::array<wchar_t, 256> glyphs_{};
  std::optional<CursesKeyReader> keys_;  // made once the screen is set up

  CellGrid frame_{};   // what the console should show
  CellGrid shadow_{};  // what the terminal shows
  bool shadow_valid_ = false;
  std::optional<CellGrid> prompt_;  // frame_ with the name prompt over it
  StatusRows status_{};
  bool status_visible_ = true;
  int cursor_row_ = 0, cursor_col_ = 0;
  int drawn_cursor_row_ = -1, drawn_cursor_col_ = -1;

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
  keys_.emplace();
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
  if (!Live() || too_small_) return;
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
  if (!Live()) return;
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

void CursesConsole::CheckHangUp() {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    hung_up_ = true;
  }
}

bool CursesConsole::ReadKey(ConsoleKey* key) {
  if (!Live() || hung_up_) return false;
  for (;;) {
    switch (keys_->Next(key)) {
      case CursesKeyReader::Result::kKey:
        return true;
      case CursesKeyReader::Result::kResize:
        OnResize();
        break;
      case CursesKeyReader::Result::kNone:
        CheckHangUp();
        return false;
    }
  }
}

void CursesConsole::Suspend() {
  if (!Live()) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void CursesConsole::Resume() {
  if (closed_ || !suspended_ || !TerminalSavedForRestore()) return;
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
                                      const std::string& default_name,
                                      const std::function<bool()>& give_up) {
  NameField field(default_name);
  const auto show = [&] {
    prompt_ = frame_;
    cursor_row_ = kFieldRow;
    cursor_col_ = DrawPromptWindow(*prompt_, title, field.text());
    Draw();
  };
  show();
  while (!field.done() && Live()) {
    ConsoleKey key;
    while (!field.done() && ReadKey(&key)) {
      field.Apply(key);
      show();
    }
    if (field.done() || hung_up_) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
    // A resize interrupts the poll; ReadKey then redraws. A hang-up signal
    // interrupts it too: the kit then ends the door.
    if (give_up && give_up()) break;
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
  const bool restored = !TerminalSavedForRestore();
  if (!suspended_ && !restored) {
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    wrefresh(stdscr);
    endwin();
  }
  delscreen(screen_);
  ForgetTerminalForRestore();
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

}  // namespace

std::unique_ptr<Console> OpenCursesConsole(std::string* err) {
  if (TerminalSavedForRestore()) {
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
  SaveTerminalForRestore(tty.fd, tty.modes);
  auto console = std::make_unique<CursesConsole>(tty.fd, tty.in, tty.out,
                                                 screen, saved_locale, utf8);
  tty.in = tty.out = nullptr;  // the console owns them now
  return console;
}

}  // namespace kit
