// A door.cfg setting the sysop may force on or off, or leave to the door
// (Telnet, LocalConsole): Yes, No or Auto.
#ifndef ZBX_SETTINGS_CONFIG_AUTO_SWITCH_H_
#define ZBX_SETTINGS_CONFIG_AUTO_SWITCH_H_

#include <string_view>

namespace kit {

// kAuto: the door decides from what it finds at start-up.
enum class AutoSwitch { kAuto, kYes, kNo };

// "Yes", "No" and "Auto", in any case (also "On", "Off", "True", "False",
// "1", "0"). False, leaving *value alone, for anything else.
[[nodiscard]] bool ParseAutoSwitch(std::string_view text, AutoSwitch* value);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_AUTO_SWITCH_H_
