/*
 * Turns the raw bytes a program writes to its terminal into a grid of text, colours and attributes
 * that tests can query, with libvterm doing the emulation. Bytes go in through Feed. Reading runs
 * from Text through RowText down to CellAt, which asks libvterm each time, so results show what
 * has been fed so far. The object owns the libvterm terminal; the screen handle belongs to that
 * terminal and goes with it.
 */
#include "tests/support/harness_console.h"

#include <vterm.h>

#include <cstdint>

namespace test_support {
namespace {

// For example, U+2500 takes the three-byte branch and gives E2 94 80.
void AppendUtf8(std::uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// -1 stands for the default colour and also for a direct RGB one; otherwise the result is the
// palette index.
ConsoleColor ColorOf(const VTermColor& c, bool is_fg) {
  if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    return ConsoleColor{-1};
  }
  if (VTERM_COLOR_IS_INDEXED(&c)) return ConsoleColor{c.indexed.idx};
  return ConsoleColor{-1};
}

}  // namespace

ConsoleScreen::ConsoleScreen(int rows, int cols)
    : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

ConsoleScreen::~ConsoleScreen() { vterm_free(vt_); }

void ConsoleScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void ConsoleScreen::Resize(int rows, int cols) {
  // CellAt and RowText take their limits from these copies, so they must change together with
  // libvterm's size.
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

ConsoleCell ConsoleScreen::CellAt(int row, int col) const {
  ConsoleCell out;
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) {
    out.text = " ";
    return out;
  }
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) {
    out.text = " ";
    return out;
  }
  // libvterm marks the right half of a wide glyph with (uint32_t)-1.
  if (cell.chars[0] == 0) {
    out.text = " ";
  } else if (cell.chars[0] <= 0x10FFFF) {
    // A cell holds a base character and its combining marks; a full array has no closing 0, hence
    // the bound. A right half leaves the text empty, so RowText shows a wide glyph once.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(cell.chars[i], &out.text);
    }
  }
  out.fg = ColorOf(cell.fg, true);
  out.bg = ColorOf(cell.bg, false);
  out.bold = cell.attrs.bold;
  out.reverse = cell.attrs.reverse;
  out.blink = cell.attrs.blink;
  return out;
}

std::string ConsoleScreen::RowText(int row) const {
  std::string text;
  if (row < 0 || row >= rows_) return text;
  for (int col = 0; col < cols_; ++col) text += CellAt(row, col).text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Empty rows keep their line feed, so 25 rows give 24 of them and positions still map to rows.
std::string ConsoleScreen::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    if (row > 0) text += '\n';
    text += RowText(row);
  }
  return text;
}

int ConsoleScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int ConsoleScreen::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

}  // namespace test_support
