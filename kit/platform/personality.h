// The BBS family whose style the sysop's status line copies, named by the
// configuration's Personality keyword. Read once, with the configuration;
// the status line takes the value.
#ifndef ZBX_KIT_PLATFORM_PERSONALITY_H_
#define ZBX_KIT_PLATFORM_PERSONALITY_H_

#include <string_view>

namespace kit {

enum class Personality { kStandard, kRemoteAccess, kWildcat, kPcBoard };

// The configured value as it stands: cut to 32 characters and upper-cased, it
// must equal "STANDARD", "REMOTEACCESS", "WILDCAT" or "PCBOARD" exactly;
// anything else (empty, blanks around it, a longer word) is kStandard.
Personality PersonalityFromName(std::string_view name);

// "STANDARD", "REMOTEACCESS", "WILDCAT" or "PCBOARD".
std::string_view PersonalityName(Personality personality);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_PERSONALITY_H_
