// od_catch_hangup_signals (od_kit.h): SIGHUP and SIGTERM taken as a lost
// carrier; the flag the handler sets, acted on by the kernel.
#ifndef ZBX_KIT_SESSION_HANGUP_SIGNALS_H_
#define ZBX_KIT_SESSION_HANGUP_SIGNALS_H_

namespace kit {

// Set from the signal handler; acted on by the kernel.
void ODNoteHangupSignal();
bool ODHangupSignalled();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_HANGUP_SIGNALS_H_
