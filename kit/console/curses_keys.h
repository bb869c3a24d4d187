// The sysop's keyboard as ncursesw reports it, turned into console keys:
// characters, PC extended keys and the sysop keys of SysopKeyBindings().
// Alt+key arrives as ESC and the key; what follows an ESC at once is taken
// as pressed with Alt.
#ifndef ZBX_KIT_CONSOLE_CURSES_KEYS_H_
#define ZBX_KIT_CONSOLE_CURSES_KEYS_H_

#include <deque>

#include "kit/console/console.h"

namespace kit {

class CursesKeyReader {
 public:
  // REQUIRES: the console's curses screen is current, with keypad and
  // nodelay on. Sets the escape delay and learns the Alt+Up/Down codes.
  CursesKeyReader();

  enum class Result { kKey, kResize, kNone };
  // Never waits beyond the escape delay after a lone ESC. kResize: the
  // terminal changed size (curses has taken in the new size already).
  Result Next(ConsoleKey* key);

 private:
  Result FromKeyCode(int code, ConsoleKey* key);
  Result AfterEscape(ConsoleKey* key);

  int alt_up_code_ = 0;
  int alt_down_code_ = 0;
  std::deque<ConsoleKey> pending_;  // keys read ahead with an ESC
  bool resize_pending_ = false;     // a resize read ahead with an ESC
};

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_CURSES_KEYS_H_
