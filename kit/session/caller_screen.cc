// Kit-made changes to the caller's whole screen: notices on the bottom row
// and the repaint after the sysop took the screen for chat or a shell.
#include "kit/session/caller_screen.h"

#include <string>

#include "kit/session/io_loop.h"
#include "kit/session/kit_state.h"
#include "kit/session/queues.h"
#include "kit/session/session.h"
#include "od_kit.h"

namespace kit {
namespace {

constexpr int kNoticeRow = 24;
constexpr std::uint8_t kNoticeAttr = 0x4F;  // bright white on red

bool CallerHasCursorControl() {
  return od_control.user_ansi || od_control.user_avatar;
}

}  // namespace

void ODCallerNotice(std::string_view text) {
  ODFlushEncoder();  // what was drawn goes out before the bell
  Session& s = ODSession();
  s.held_file_paused = false;  // a notice must reach the caller
  // At the console the status line covers the notice row: whoever sits
  // there (the caller in local mode, or a sysop watching) reads the notice
  // on the status line instead.
  if (s.console && s.status_visible) {
    s.console_notice.assign(text.substr(0, kScreenCols - 1));
    s.console_notice_ms = ODNowMs();
    if (!s.transport) return;
  }
  std::string bytes;
  if (!CallerHasCursorControl()) {
    s.encoder.Text("\a\n\r", &bytes);
    s.encoder.Text(text, &bytes);
    s.encoder.Text("\n\r", &bytes);
    ODSendBytes(bytes);
    return;
  }
  const TermState back = s.encoder.state();
  // Before the first clear the cursor's row is the BBS's, not known here:
  // the terminal keeps it (ESC[s ... ESC[u) while the notice is written.
  const bool row_unknown = !s.encoder.cells_known();
  if (row_unknown) s.encoder.Text("\x1b[s", &bytes);
  s.encoder.MoveTo(kNoticeRow, 1, &bytes);
  s.encoder.SetAttr(kNoticeAttr, &bytes);
  const std::string line =
      std::string(text.substr(0, kScreenCols - 1)) + std::string(
          kScreenCols - 1 - std::min<std::size_t>(text.size(), kScreenCols - 1),
          ' ');
  s.encoder.Text("\a", &bytes);
  s.encoder.Text(line, &bytes);
  if (row_unknown) {
    s.encoder.Text("\x1b[u", &bytes);
  } else {
    s.encoder.MoveTo(back.row, back.col, &bytes);
  }
  s.encoder.SetAttr(static_cast<std::uint8_t>(back.attr), &bytes);
  ODSendBytes(bytes);
}

CallerScreen ODSnapshotCaller() {
  ODFlushEncoder();
  const Session& s = ODSession();
  CallerScreen screen;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) screen.cells[r][c] = s.encoder.shown().At(r, c);
  }
  const TermState at = s.encoder.state();
  screen.row = at.row;
  screen.col = at.col;
  screen.attr = static_cast<std::uint8_t>(at.attr);
  return screen;
}

void ODRepaintCaller(const CallerScreen& screen) {
  Session& s = ODSession();
  if (!CallerHasCursorControl()) return;
  std::string bytes;
  s.encoder.SetAttr(0x07, &bytes);
  s.encoder.ClearScreen(&bytes);
  // Not every terminal clears on a form feed: every cell is sent again.
  s.encoder.DistrustCells();
  for (int r = 0; r < kScreenRows; ++r) {
    s.encoder.MoveTo(r + 1, 1, &bytes);
    // The bottom-right cell is left alone: writing it would scroll.
    const int cols = r == kScreenRows - 1 ? kScreenCols - 1 : kScreenCols;
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = screen.cells[r][c];
      s.encoder.SetAttr(cell.attr, &bytes);
      const char ch = static_cast<char>(cell.ch);
      s.encoder.Text(std::string_view(&ch, 1), &bytes);
    }
  }
  s.encoder.MoveTo(screen.row, screen.col, &bytes);
  s.encoder.SetAttr(screen.attr, &bytes);
  ODSendBytes(bytes);
}

}  // namespace kit
