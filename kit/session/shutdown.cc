// Every ending of the door: od_exit, the kit's own endings and the exit
// handler that runs when the program returns from main.
#include <cstdlib>

#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "kit/session/session.h"
#include "od_kit.h"

namespace kit {
namespace {

void AtProcessExit() {
  KitState& st = ODState();
  if (!st.started || st.exit_done) return;
  st.closing_at_process_end = true;
  ODCloseDoor(0, false);
}

}  // namespace

void ODRegisterExitHandler() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Statics made after this registration are destroyed before the handler
  // runs; the session and the kit's state must outlive it.
  ODState();
  ODSession();
  std::atexit(AtProcessExit);
}

void ODKitExit(KitExit reason) {
  ODState().exit_reason = reason;
  const bool hangup =
      reason == KitExit::kCarrierLost || reason == KitExit::kSysopHangup;
  od_exit(static_cast<int>(reason), hangup);
}

}  // namespace kit

void od_exit(int errorlevel, bool hangup) {
  kit::ODCloseDoor(errorlevel, hangup);
  std::exit(errorlevel);
}
