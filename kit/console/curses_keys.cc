/*
 * Turns what curses reads from the terminal into console keys, at most one per call of Next. Next
 * first hands out what an earlier call read ahead, then reads: curses key codes go through
 * FromKeyCode, characters through FromCharacter, and an ESC through AfterEscape, which reads once
 * more to tell Alt from a bare ESC. The constructor must run on the current screen first, because
 * FromKeyCode compares against the Alt+arrow codes it learns.
 */
#include "kit/console/curses_keys.h"

#include <cstdint>
#include <optional>

#include "kit/console/sysop_keys.h"
#include "kit/screen/cp437.h"
#include "od_kit.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>  // last: it defines macros such as OK and ERR

namespace kit {
namespace {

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

// Codes 0 to 126 pass unchanged and 127 becomes 8; anything higher is looked up in CP437, where é
// (U+00E9) is 130. Nullopt means the character is dropped.
std::optional<ConsoleKey> FromCharacter(wint_t ch) {
  if (ch == 127) return CharKey(kBackspace);  // what Backspace sends here
  if (ch < 128) return CharKey(static_cast<std::uint8_t>(ch));
  const int cp437 = UnicodeToCp437(static_cast<char32_t>(ch));
  if (cp437 < 128) return std::nullopt;  // no CP437 form, or a control glyph
  return CharKey(static_cast<std::uint8_t>(cp437));
}

// The code curses gives `sequence`, defining `own` for it when the terminal
// type does not name it.
int CodeFor(const char* sequence, int own) {
  // key_defined gives 0 for an unbound sequence and a negative value for one that is only the
  // start of a longer bound one, so only a positive result is a usable code.
  const int known = key_defined(sequence);
  if (known > 0) return known;
  define_key(sequence, own);
  return own;
}

}  // namespace

CursesKeyReader::CursesKeyReader() {
  set_escdelay(kEscDelayMs);
  alt_up_code_ = CodeFor("\033[1;3A", kOwnAltUp);
  alt_down_code_ = CodeFor("\033[1;3B", kOwnAltDown);
}

CursesKeyReader::Result CursesKeyReader::FromKeyCode(int code,
                                                     ConsoleKey* key) {
  if (code == KEY_RESIZE) return Result::kResize;
  std::optional<ConsoleKey> got;
  if (code == KEY_BACKSPACE) {
    got = CharKey(kBackspace);
  } else if (code == KEY_ENTER) {
    got = CharKey(kEnter);
  } else if (code == alt_up_code_ || code == alt_down_code_) {
    const auto action =
        SysopActionForAltScan(code == alt_up_code_ ? OD_KEY_UP : OD_KEY_DOWN);
    if (action) got = SysopKey(*action);
  } else if (auto scan = ScanFor(code)) {
    got = ExtKey(*scan);
  }
  // An unmapped code leaves *key untouched, and the loop in Next reads on.
  if (!got) return Result::kNone;
  *key = *got;
  return Result::kKey;
}

// ESC has been read. What follows at once is the key pressed with Alt; by
// now curses has waited its escape delay for it.
CursesKeyReader::Result CursesKeyReader::AfterEscape(ConsoleKey* key) {
  *key = CharKey(kEsc);
  wint_t next = 0;
  const int rc = wget_wch(stdscr, &next);
  // Nothing followed, so the bare ESC already stored in *key is the result.
  if (rc == ERR) return Result::kKey;
  if (rc == KEY_CODE_YES) {
    const int code = static_cast<int>(next);
    // An arrow read right after the ESC counts as Alt+arrow too, for terminals that put an ESC
    // before the plain arrow sequence.
    if (auto scan = ScanFor(code)) {
      if (auto action = SysopActionForAltScan(*scan)) {
        *key = SysopKey(*action);
        return Result::kKey;
      }
    }
    ConsoleKey after;
    const Result then = FromKeyCode(code, &after);
    // The ESC is returned now; the key or resize that came after it waits for the following call,
    // which keeps the order of arrival.
    if (then == Result::kKey) pending_.push_back(after);
    if (then == Result::kResize) resize_pending_ = true;
    return Result::kKey;
  }
  if (auto action = SysopActionForAltChar(static_cast<char32_t>(next))) {
    *key = SysopKey(*action);
    return Result::kKey;
  }
  // Not ours: the ESC and the key go on as they came.
  if (auto after = FromCharacter(next)) pending_.push_back(*after);
  return Result::kKey;
}

CursesKeyReader::Result CursesKeyReader::Next(ConsoleKey* key) {
  // Curses is read only when nothing waits here or in resize_pending_, and AfterEscape stores at
  // most one item, so no more than one is ever held back.
  if (!pending_.empty()) {
    *key = pending_.front();
    pending_.pop_front();
    return Result::kKey;
  }
  if (resize_pending_) {
    resize_pending_ = false;
    return Result::kResize;
  }
  for (;;) {
    wint_t ch = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) return Result::kNone;
    Result result = Result::kNone;
    if (rc == KEY_CODE_YES) {
      result = FromKeyCode(static_cast<int>(ch), key);
    } else if (ch == kEsc) {
      result = AfterEscape(key);
    } else if (auto got = FromCharacter(ch)) {
      *key = *got;
      result = Result::kKey;
    }
    // Dropped input leads to another read, so kNone from Next means curses had nothing to give,
    // not that a key was ignored.
    if (result != Result::kNone) return result;
  }
}

}  // namespace kit
