// The sysop's keys on the local console: one table that the key reader, the
// key list on the status line and the sysop documentation all use.
//
// Every binding is Alt plus a key. A terminal sends Alt+key as ESC followed
// by the key (xterm's metaSendsEscape, the Linux console, tmux), or, for the
// arrows, as a modified cursor key (ESC [ 1 ; 3 A). Function keys stay with
// the door as PC extended keys.
#ifndef ZBX_KIT_CONSOLE_SYSOP_KEYS_H_
#define ZBX_KIT_CONSOLE_SYSOP_KEYS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kit/console/console.h"

namespace kit {

struct KeyBinding {
  std::string_view label;  // as the sysop reads it: "Alt+H", "Alt+Up"
  SysopAction action;
  std::string_view description;  // short: fits the key list on the status line
  char32_t alt_char = 0;         // Alt+this character (letters either case)
  std::uint8_t alt_scan = 0;     // or Alt+this extended key (OD_KEY_UP ...)
  bool listed = true;            // shown in the key list on the status line
};

// All bindings, the main key of each action first among that action's keys.
std::span<const KeyBinding> SysopKeyBindings();

// The action bound to Alt+`ch`, if any. Letters match in either case.
std::optional<SysopAction> SysopActionForAltChar(char32_t ch);
// The action bound to Alt+extended key `scan` (a PC scan code), if any.
std::optional<SysopAction> SysopActionForAltScan(std::uint8_t scan);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_SYSOP_KEYS_H_
