// ODConfigInit (od_kit.h): the configuration component run by od_init's
// first pass, and what the configuration reader needs of the system.
#ifndef ZBX_KIT_SESSION_CONFIG_COMPONENT_H_
#define ZBX_KIT_SESSION_CONFIG_COMPONENT_H_

#include "settings/config/config_reader.h"

namespace kit {

// What the configuration reader needs of the system: today's weekday by
// the kit's clock, the custom drop-file opener, the current directory.
ConfigContext ODSystemConfigContext();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CONFIG_COMPONENT_H_
