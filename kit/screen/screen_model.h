// The caller's 80x25 screen as the kit believes it to be: a CP437 character
// and a PC attribute per cell, a cursor and the current attribute. It is fed
// the very bytes sent to the caller (ANSI-BBS, with AVATAR codes when the
// caller's terminal speaks AVATAR) and the local console draws it.
//
// Follows the DOS console, not xterm:
// - Writing a character in column 80 wraps at once: the cursor goes to column
//   1 of the next row (scrolling at the bottom, so writing row 25 column 80
//   scrolls the screen). There is no deferred ("phantom") wrap state.
// - Form feed and ESC[2J clear the screen in the current attribute and home
//   the cursor; ESC[s / ESC[u save and restore the cursor position only.
// - LF moves down one row (scrolling at the bottom) and keeps the column; CR
//   goes to column 1; BS moves left, stopping at column 1; TAB goes to the
//   next stop of 9, 17, 25, ..., 73, then column 80. Other controls, DEL
//   included, draw nothing.
// - Cells erased or scrolled in take the current attribute.
// - SGR 0/1/5/7/22/25/27/30-37/39/40-47/49 (see kit/screen/attr_table.h):
//   reverse video (7) is a flag of the pen, as on terminals, so colours set
//   under it land swapped and 27 or 0 puts them back. CUP, HVP, CUU, CUD,
//   CUF, CUB, CNL, CPL, CHA, HPA, HPR, VPA, VPR, ED, EL, SCOSC, SCORC.
//   AVATAR codes only when SetAvatar(true) (kit/screen/avatar_parser.h).
//
// What a terminal may show otherwise (doubt()). The model says where its
// belief can part from the caller's terminal, so that the kit moves and
// colours absolutely there and never draws the difference from a guess:
// - a code it does not know (any other sequence, SGR parameter or AVATAR
//   code, or one discarded as malformed): cursor and colour are in doubt;
// - the wrap after column 80, which xterm-family terminals defer to the
//   next character: until a character or an absolute move settles it, a
//   CR, LF, BS, TAB, relative move, erase or cursor save after it means
//   the two kinds of terminal part ways (in the row, the column or the
//   cells, as the command goes);
// - form feed (a line feed on xterm-family terminals) and ED 2 (which does
//   not home the cursor there): the cursor is in doubt.
// The doubt about the row clears on CUP, HVP, VPA; the column's on CUP,
// HVP, CHA, HPA and CR; the colour's on SGR 0. Text drawn or cells erased
// while any is in doubt, or a scroll while the row is, put the cells in
// doubt, which only ED 2 clears.
#ifndef ZBX_KIT_SCREEN_SCREEN_MODEL_H_
#define ZBX_KIT_SCREEN_SCREEN_MODEL_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kit {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// Bits of ScreenModel::doubt().
inline constexpr std::uint8_t kDoubtRow = 1;
inline constexpr std::uint8_t kDoubtCol = 2;
inline constexpr std::uint8_t kDoubtCursor = kDoubtRow | kDoubtCol;
inline constexpr std::uint8_t kDoubtAttr = 4;
inline constexpr std::uint8_t kDoubtCells = 8;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  ScreenModel();
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  // AVATAR codes (^V, ^Y, ^L) are interpreted only when on.
  void SetAvatar(bool on);
  // Interprets bytes; any chunking gives the same result.
  void Feed(std::string_view bytes);
  // Draws text without the parser, as Feed() would outside a sequence:
  // printable bytes and the C0 controls that start no code. REQUIRES no
  // ESC, CAN or SUB, and with AVATAR on no ^L, ^V or ^Y.
  void Draw(std::string_view text);
  void Clear();  // blank cells in the current attribute, cursor home
  // Sets the attribute used for text that follows, as SGR 0 and then the
  // colours would (reverse video off).
  void SetAttr(std::uint8_t attr);
  // Puts the cursor at 0-based (row, col), clamped to the screen, as CUP
  // would.
  void SetCursor(int row, int col);
  // Puts one cell as it is, cursor and attribute left alone.
  void SetCell(int row, int col, Cell cell);
  // Takes the cells, cursor, attribute, reverse and wrap flags and the
  // doubt of `other`; the parser's state and the AVATAR switch stay this
  // model's own.
  void CopyScreen(const ScreenModel& other);
  // What the model cannot vouch for (kDoubt* bits, see above). Set, for a
  // model that starts from a terminal the kit knows only in part.
  std::uint8_t doubt() const { return doubt_; }
  void SetDoubt(std::uint8_t doubt) { doubt_ = doubt; }
  // Form feeds and ED 2 read so far.
  std::uint64_t clears() const { return clears_; }
  // True between the start and the end of a control sequence or AVATAR
  // code: bytes cut here would leave the terminal in the middle of one.
  bool InSequence() const;

  // 0-based row and column.
  const Cell& At(int row, int col) const { return cells_[row][col]; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  // The attribute the next character gets, reverse video applied.
  std::uint8_t attr() const { return attr_; }
  // Reverse video (SGR 7) is on: a terminal swaps the colours it is given.
  bool reversed() const { return reverse_; }
  // Bumped on every change, so a renderer can skip unchanged frames.
  std::uint64_t generation() const { return generation_; }
  // True when the last thing drawn was a character in column 80 and nothing
  // has moved the cursor since: the model has wrapped, a real terminal may
  // still sit in column 80, so its cursor position is not known.
  bool wrapped_at_last_column() const { return wrapped_; }
  // Bytes Feed() has given the parser, for the tests that check each byte
  // sent to the caller is parsed once.
  std::uint64_t parsed_bytes() const { return parsed_bytes_; }
  // Colour codes read (SGR, and the AVATAR codes that stand for one).
  std::uint64_t colour_codes() const { return colour_codes_; }

  // Used by the interpreter (kit/screen internals).
  class Interpreter;

 private:
  friend class Interpreter;
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  std::uint8_t attr_ = 0x07;
  std::uint64_t generation_ = 0;
  bool wrapped_ = false;
  std::uint64_t parsed_bytes_ = 0;
  std::uint64_t colour_codes_ = 0;
  bool reverse_ = false;
  std::uint8_t doubt_ = 0;
  std::uint64_t clears_ = 0;
  std::unique_ptr<Interpreter> interpreter_;
};

}  // namespace kit

#endif  // ZBX_KIT_SCREEN_SCREEN_MODEL_H_
