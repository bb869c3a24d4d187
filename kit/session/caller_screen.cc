// Kit-made changes to the caller's whole screen: notices on the bottom row
// and the repaint after the sysop took the screen for chat or a shell.
#include <string>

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
  ODFlushEncoder();  // the cursor and colour to go back to are the model's
  Session& s = ODSession();
  std::string bytes;
  if (!CallerHasCursorControl()) {
    s.encoder.Text("\a\n\r", &bytes);
    s.encoder.Text(text, &bytes);
    s.encoder.Text("\n\r", &bytes);
    ODSendBytes(bytes);
    return;
  }
  const int row = s.model.cursor_row() + 1;
  const int col = s.model.cursor_col() + 1;
  const std::uint8_t attr = s.model.attr();
  s.encoder.MoveTo(kNoticeRow, 1, &bytes);
  s.encoder.SetAttr(kNoticeAttr, &bytes);
  const std::string line =
      std::string(text.substr(0, kScreenCols - 1)) + std::string(
          kScreenCols - 1 - std::min<std::size_t>(text.size(), kScreenCols - 1),
          ' ');
  s.encoder.Text("\a", &bytes);
  s.encoder.Text(line, &bytes);
  s.encoder.MoveTo(row, col, &bytes);
  s.encoder.SetAttr(attr, &bytes);
  ODSendBytes(bytes);
}

CallerScreen ODSnapshotCaller() {
  ODFlushEncoder();
  const Session& s = ODSession();
  CallerScreen screen;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) screen.cells[r][c] = s.model.At(r, c);
  }
  screen.row = s.model.cursor_row() + 1;
  screen.col = s.model.cursor_col() + 1;
  screen.attr = s.model.attr();
  return screen;
}

void ODRepaintCaller(const CallerScreen& screen) {
  Session& s = ODSession();
  if (!CallerHasCursorControl()) return;
  std::string bytes;
  s.encoder.SetAttr(0x07, &bytes);
  s.encoder.ClearScreen(&bytes);
  // The last column is left alone: writing it would wrap or scroll.
  for (int r = 0; r < kScreenRows; ++r) {
    s.encoder.MoveTo(r + 1, 1, &bytes);
    for (int c = 0; c < kScreenCols - 1; ++c) {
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
