// The sysop's console as a test sees it: the door's terminal output (ncurses,
// UTF-8) fed to a plain libvterm screen, read back as rows of text and cells.
// Used by DoorProcess in pty mode; usable on its own with any byte stream.
#ifndef ZBX_TESTS_SUPPORT_HARNESS_CONSOLE_H_
#define ZBX_TESTS_SUPPORT_HARNESS_CONSOLE_H_

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace test_support {

// A colour as libvterm holds it: an xterm palette index, or the terminal's
// default (index -1).
struct ConsoleColor {
  int index = -1;
  bool operator==(const ConsoleColor&) const = default;
};

struct ConsoleCell {
  std::string text;  // UTF-8; "" for the right half of a wide character
  ConsoleColor fg;
  ConsoleColor bg;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
};

class ConsoleScreen final {
 public:
  ConsoleScreen(int rows, int cols);
  ~ConsoleScreen();
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  // Feeds terminal output; any chunking gives the same screen.
  void Feed(std::string_view bytes);
  void Resize(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Row `row` (0-based) as UTF-8, trailing blanks removed. Out of range: "".
  std::string RowText(int row) const;
  // All rows joined with '\n'.
  std::string Text() const;
  // 0-based. Out of range gives a blank default cell.
  ConsoleCell CellAt(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int cols_;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_HARNESS_CONSOLE_H_
