// The kernel's pieces, shared by the session's files only.
#ifndef ZBX_KIT_SESSION_KERNEL_INTERNAL_H_
#define ZBX_KIT_SESSION_KERNEL_INTERNAL_H_

#include <string>
#include <string_view>

#include "kit/console/console.h"

namespace kit {

[[noreturn]] void ODCarrierLost();
// What od_kernel() does when its turn is due: the encoder's held-back bytes,
// the caller's and the console's keys, the timed checks, the console.
void ODKernelTurn();
// Reads whatever the caller sent into the key queue; never waits.
void ODPollCallerInput();
// Bytes from the caller, as the transport gave them, into the key queue
// (taken back to CP437 for a UTF-8 caller).
void ODQueueCallerBytes(std::string_view bytes);
// The caller's character set from -UTF8 or CharacterSet (probing the
// caller's terminal once for AUTO). Start-up, with the channel open.
void ODSetUpCallerCharset();
// Drops the caller's keys that came before the door's first screen: a BBS
// may pass on the Enter that ended its own menu prompt. Start-up, before
// the character-set probe (which keeps what is typed during it).
void ODDiscardEarlyKeys();
// Takes a late answer to the probe out of `bytes` (see Session).
void ODDropLateProbeReply(std::string* bytes);
// Reads console keys; sysop keys act at once, others join the queue.
void ODPollConsole();
// Carrier, time left, inactivity, status line. With !allow_output nothing
// is sent to the caller (we are inside a flush).
void ODTimedChecks(bool allow_output);
void ODRenderConsole(bool force);
void ODSysopAction(SysopAction action);
// Set from signal handlers; acted on by the kernel.
void ODNoteHangupSignal();
bool ODHangupSignalled();

// While one lives, the door asks for a key: the time counts as the
// caller's inactivity unless keys are queued, and output meanwhile is no
// screen the caller waits for.
class AskingForKey {
 public:
  AskingForKey();
  ~AskingForKey();
  AskingForKey(const AskingForKey&) = delete;
  AskingForKey& operator=(const AskingForKey&) = delete;

 private:
  bool was_;
};

// Time and inactivity bookkeeping.
void ODStartLimits();
int ODMinutesLeft();

// Sysop chat and shell.
void ODSysopChat();
void ODSysopShell();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_KERNEL_INTERNAL_H_
