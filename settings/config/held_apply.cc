// Applying the configuration's held-back settings at the end of start-up,
// the change to DoorDir and the way back.
#include "settings/config/held_apply.h"

#include <unistd.h>

#include "fixed_text.h"
#include "od_platform.h"

namespace kit {

void ApplyHeldSettings(const HeldSettings& held, OdControl* control) {
  if (held.page_start_min && held.page_end_min) {
    control->od_pagestartmin = *held.page_start_min;
    control->od_pageendmin = *held.page_end_min;
  }
  if (held.inactivity && *held.inactivity > 0) {
    control->od_inactivity = *held.inactivity;
  }
  if (held.sysop_name) fixed_text::Assign(control->sysop_name, *held.sysop_name);
  if (held.system_name) {
    fixed_text::Assign(control->system_name, *held.system_name);
  }
  if (held.page_duration) control->od_page_len = *held.page_duration;
}

bool ChangeToDoorDir(const HeldSettings& held) {
  if (!held.door_dir || held.door_dir->empty()) return true;
  // A bare drive ("D:") selected a drive on DOS; without drives it names
  // nothing to change to.
  if (od_platform::FromDosPath(*held.door_dir).empty()) return true;
  return od_platform::ChangeDir(*held.door_dir);
}

void ODConfigRestoreDirectory(const HeldSettings& held) {
  if (!held.door_dir || !held.remembered_dir) return;
  // The remembered directory came from getcwd: a Linux path as it stands.
  if (::chdir(held.remembered_dir->c_str()) != 0) {
    // Gone meanwhile: the exit goes on from the door directory.
  }
}

}  // namespace kit
