#include "kit/session/telnet_choice.h"

namespace kit {

TelnetChoice ChooseTelnetRole(AutoSwitch setting, bool bbs_dropfile) {
  switch (setting) {
    case AutoSwitch::kYes:
      return {TelnetRole::kNegotiate, "Telnet Yes in the configuration"};
    case AutoSwitch::kNo:
      return {TelnetRole::kNone, "Telnet No in the configuration"};
    case AutoSwitch::kAuto:
      break;
  }
  if (bbs_dropfile) {
    return {TelnetRole::kAnswerOnly,
            "a BBS's drop file: the BBS has negotiated with the caller"};
  }
  return {TelnetRole::kNegotiate,
          "no drop file from a BBS: the door is the first program on the "
          "connection"};
}

}  // namespace kit
