// Sysop chat and the sysop's shell: the two times the sysop takes over the
// caller's screen. Both hand it back as it was.
#ifndef ZBX_KIT_SESSION_SYSOP_CHAT_H_
#define ZBX_KIT_SESSION_SYSOP_CHAT_H_

namespace kit {

void ODSysopChat();
void ODSysopShell();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SYSOP_CHAT_H_
