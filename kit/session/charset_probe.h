// The caller's character set and the codes its terminal has, chosen at
// start-up; AUTO asks the caller's terminal, both in one probe.
#ifndef ZBX_KIT_SESSION_CHARSET_PROBE_H_
#define ZBX_KIT_SESSION_CHARSET_PROBE_H_

#include <string>

namespace kit {

// The caller's character set from -UTF8 or CharacterSet (probing the
// caller's terminal once for AUTO). Start-up, with the channel open.
void ODSetUpCallerCharset();
// Takes a late answer to the probe out of `bytes` (see Session).
void ODDropLateProbeReply(std::string* bytes);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CHARSET_PROBE_H_
