// Readable assertions on an 80x25 screen, ours or libvterm's: each case in
// a test reads as one line, RowText(screen, 0) == "ABC". Rows and columns are
// 0-based, as ScreenModel::At() is (screen row 1 is row 0 here).
#ifndef ZBX_TESTS_SUPPORT_SCREEN_ASSERTS_H_
#define ZBX_TESTS_SUPPORT_SCREEN_ASSERTS_H_

#include <ostream>
#include <string>

#include "kit/screen/screen_model.h"

namespace kit {
// So that EXPECT_EQ on cells prints them.
std::ostream& operator<<(std::ostream& os, const Cell& cell);
}  // namespace kit

namespace test_support {

// Works for any screen with At(row, col) returning a kit::Cell.
template <typename Screen>
kit::Cell CellAt(const Screen& screen, int row, int col) {
  return screen.At(row, col);
}

// The characters of one row, trailing blanks dropped.
template <typename Screen>
std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (int c = 0; c < kit::kScreenCols; ++c) {
    text += static_cast<char>(screen.At(row, c).ch);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// `len` characters from (row, col), blanks kept.
template <typename Screen>
std::string TextAt(const Screen& screen, int row, int col, int len) {
  std::string text;
  for (int c = col; c < col + len && c < kit::kScreenCols; ++c) {
    text += static_cast<char>(screen.At(row, c).ch);
  }
  return text;
}

// The screen as text, one line per non-blank row, for failure messages.
template <typename Screen>
std::string DumpScreen(const Screen& screen) {
  std::string out;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    const std::string row = RowText(screen, r);
    if (!row.empty()) out += std::to_string(r) + ": " + row + "\n";
  }
  return out;
}

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_SCREEN_ASSERTS_H_
