// Every ending of the door: od_exit (od_kit.h), the kit's own endings and
// the exit handler that runs when the program returns from main.
#ifndef ZBX_KIT_SESSION_SHUTDOWN_H_
#define ZBX_KIT_SESSION_SHUTDOWN_H_

#include "kit/session/kit_state.h"

namespace kit {

// Registers the exit handler that closes the door when main returns.
void ODRegisterExitHandler();
// Ends the door for one of the kit's own reasons; the caller is hung up on
// for a lost carrier or the sysop's hang-up.
[[noreturn]] void ODKitExit(KitExit reason);
// The caller is gone: what was queued for them is dropped, and the door
// ends as ODKitExit(kCarrierLost).
[[noreturn]] void ODCarrierLost();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SHUTDOWN_H_
