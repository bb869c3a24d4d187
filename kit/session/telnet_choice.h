// Whether the door is the telnet end of a socket caller: the one decision,
// shared by start-up and the set-up check.
#ifndef ZBX_KIT_SESSION_TELNET_CHOICE_H_
#define ZBX_KIT_SESSION_TELNET_CHOICE_H_

#include "kit/transport/transport.h"
#include "settings/config/auto_switch.h"

namespace kit {

struct TelnetChoice {
  TelnetRole role = TelnetRole::kNegotiate;
  const char* why = "";  // for -CHECK: the rule that chose it
};

// `setting`: door.cfg's Telnet. `bbs_dropfile`: the caller was described by
// a drop file, so a BBS started the door and holds the telnet side of the
// connection (or hands over a passthru that is no telnet at all). Without
// one the socket came from inetd, xinetd or systemd and the door is the
// first program on it. Pure.
TelnetChoice ChooseTelnetRole(AutoSwitch setting, bool bbs_dropfile);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_TELNET_CHOICE_H_
