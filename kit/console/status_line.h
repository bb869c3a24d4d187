// The sysop's status line on rows 24-25 of the local screen, in the style of
// a BBS family: who is on, from where, on which node, at what speed, with how
// much time and what security, plus each family's own touches.
#ifndef ZBX_KIT_CONSOLE_STATUS_LINE_H_
#define ZBX_KIT_CONSOLE_STATUS_LINE_H_

#include <cstdint>
#include <string_view>

#include "kit/console/console.h"
#include "kit/platform/personality.h"
#include "od_kit.h"

namespace kit {

struct StatusInput {
  const OdControl* control = nullptr;  // REQUIRES: not null
  int minutes_left = 0;
  bool page_window_open = false;  // REMOTEACCESS: "(PAGE ON) "/"(PAGE OFF)"
  bool chatting = false;
  bool key_help = false;  // show the sysop key list instead
  // A notice to the caller at the console: on the top row, over the rest.
  std::string_view notice;
  int hour = 0, minute = 0;
};

// Pure: the two rows for the inputs. Every field has its own slot, wide
// enough for the longest value od_control can hold, so no field runs into
// another; text never goes past column 80. With key_help the rows list the
// sysop keys from SysopKeyBindings() instead; a notice takes the top row,
// where the caller's own notice row would be.
StatusRows BuildStatusRows(Personality personality, const StatusInput& input);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_STATUS_LINE_H_
