// The configuration's held-back settings applied at the end of start-up,
// the change to DoorDir, and the way back from it at exit.
#ifndef ZBX_SETTINGS_CONFIG_HELD_APPLY_H_
#define ZBX_SETTINGS_CONFIG_HELD_APPLY_H_

#include "od_kit.h"
#include "settings/config/held_settings.h"

namespace kit {

// The settings held back until the rest of start-up has run, in this
// order: today's paging window, the inactivity limit (only when above 0),
// the sysop name, the system name, the page duration.
void ApplyHeldSettings(const HeldSettings& held, OdControl* control);

// Changes to held.door_dir when one was given; false when the change
// failed (the current directory is then unchanged).
[[nodiscard]] bool ChangeToDoorDir(const HeldSettings& held);

// At exit: back to the directory that was current when DoorDir was read,
// when one was remembered. Safe to call more than once or without DoorDir.
void ODConfigRestoreDirectory(const HeldSettings& held);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_HELD_APPLY_H_
