// The sysop's status line on rows 24-25, in the style of a BBS family.
#ifndef ZBX_KIT_CONSOLE_STATUS_LINE_H_
#define ZBX_KIT_CONSOLE_STATUS_LINE_H_

#include <cstdint>
#include <string_view>

#include "kit/console/console.h"
#include "od_kit.h"

namespace kit {

enum class Personality { kStandard, kRemoteAccess, kWildcat, kPcBoard };

// "STANDARD", "REMOTEACCESS", "WILDCAT", "PCBOARD" (exact, upper case);
// anything else is kStandard.
Personality PersonalityFromName(std::string_view name);

struct StatusInput {
  const OdControl* control = nullptr;
  int minutes_left = 0;
  bool page_window_open = false;  // REMOTEACCESS: "(PAGE ON) "/"(PAGE OFF)"
  bool chatting = false;
  bool key_help = false;  // show the sysop key list instead
  int hour = 0, minute = 0;
};

// Pure: the two rows for the inputs.
StatusRows BuildStatusRows(Personality personality, const StatusInput& input);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_STATUS_LINE_H_
