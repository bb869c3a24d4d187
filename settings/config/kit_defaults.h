// The kit's defaults for the fields the configuration file can set.
#ifndef ZBX_SETTINGS_CONFIG_KIT_DEFAULTS_H_
#define ZBX_SETTINGS_CONFIG_KIT_DEFAULTS_H_

#include "od_kit.h"

namespace kit {

// The kit's defaults, filled into fields a program, the command line, the
// configuration and the drop file left at 0: the colours, inactivity 200 s,
// page length 15, paging 08:00-22:00 governed by the hours, serial buffers
// 256/3072, FIFO trigger 4 (also for any value but 1, 4, 8, 14) and the
// DisableDTR modem string. Called by the second start-up pass right after
// the caller's drop file (or local mode) has been set up, before the
// held-back settings are applied.
void ODApplyKitDefaults(OdControl* control);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_KIT_DEFAULTS_H_
