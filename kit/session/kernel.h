// od_kernel (od_kit.h) and the kit's own checks: carrier, the caller's time
// limit, keyboard inactivity, the sysop's keys and the status line.
#ifndef ZBX_KIT_SESSION_KERNEL_H_
#define ZBX_KIT_SESSION_KERNEL_H_

#include "kit/console/console.h"
#include "kit/session/session.h"

namespace kit {

// What od_kernel() does when its turn is due: the encoder's held-back bytes,
// the caller's and the console's keys, the timed checks, the console.
void ODKernelTurn();
// Reads console keys; sysop keys act at once, others join the queue.
void ODPollConsole();
// Carrier, time left, inactivity, status line. With !allow_output nothing
// is sent to the caller (we are inside a flush).
void ODTimedChecks(bool allow_output);
void ODRenderConsole(bool force);
void ODSysopAction(SysopAction action);
// The kernel's side of io_loop's waits, for Session::duties: the turn, the
// timed checks, the console's keys and its redraw.
WaitDuties ODKernelDuties();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_KERNEL_H_
