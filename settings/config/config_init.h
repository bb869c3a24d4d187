// The configuration component's side of the kit's start-up and exit:
// finding the file, applying what it held back, the kit's defaults and the
// return from the door directory, each
// over the state it is given. ODConfigInit, which runs them with the kit's
// state, is declared in od_kit.h and lives with the kit's start-up.
#ifndef ZBX_SETTINGS_CONFIG_CONFIG_INIT_H_
#define ZBX_SETTINGS_CONFIG_CONFIG_INIT_H_

#include <string>

#include "od_kit.h"
#include "settings/config/held_settings.h"

namespace kit {

enum class ConfigFileStatus {
  kFound,           // *text holds the file
  kMissingDefault,  // no "door.cfg": go on with the kit's defaults
  kMissingNamed,    // the named file opens under neither name: start-up ends
};

// Finds and reads the configuration file: `named` (the -C value) or
// "door.cfg" when null or empty, as given (relative to the current
// directory), else its bare name after the last "\", "/" or ":" in the
// current directory. Names match without regard to case; a directory is no
// file. kFound leaves the file's bytes in *text and, when given, the path
// it was read from in *path_read.
[[nodiscard]] ConfigFileStatus LoadConfigFile(const char* named,
                                              std::string* text,
                                              std::string* path_read = nullptr);

// The settings held back until the rest of start-up has run, in this
// order: today's paging window, the inactivity limit (only when above 0),
// the sysop name, the system name, the page duration.
void ApplyHeldSettings(const HeldSettings& held, OdControl* control);

// Changes to held.door_dir when one was given; false when the change
// failed (the current directory is then unchanged).
[[nodiscard]] bool ChangeToDoorDir(const HeldSettings& held);

// The kit's defaults, filled into fields a program, the command line, the
// configuration and the drop file left at 0: the colours, inactivity 200 s,
// page length 15, paging 08:00-22:00 governed by the hours, serial buffers
// 256/3072, FIFO trigger 4 (also for any value but 1, 4, 8, 14) and the
// DisableDTR modem string. Called by the second start-up pass right after
// the caller's drop file (or local mode) has been set up, before the
// held-back settings are applied.
void ODApplyKitDefaults(OdControl* control);

// At exit: back to the directory that was current when DoorDir was read,
// when one was remembered. Safe to call more than once or without DoorDir.
void ODConfigRestoreDirectory(const HeldSettings& held);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_CONFIG_INIT_H_
