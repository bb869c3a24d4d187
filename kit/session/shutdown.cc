// Every ending of the door: od_exit, the kit's own endings and the exit
// handler that runs when the program returns from main.
#include "kit/session/shutdown.h"

#include <cstdlib>

#include "kit/session/close_door.h"
#include "kit/session/kit_state.h"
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

void ODCarrierLost() {
  ODSession().out.clear();  // nobody is there to read it
  ODKitExit(KitExit::kCarrierLost);
}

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

// The way out, whoever ends the door (the program through od_exit, the
// kit's own endings through ODKitExit with their KitExit code, a return
// from main through the exit handler with 0): ODCloseDoor flushes what the
// encoder holds back and what is queued for the caller (within 3 s), leaves
// DoorDir for the directory it was entered from, writes the time left and security back
// into the drop file, closes the log with the entry for how the run ended,
// closes the local console and releases the caller's channel (hanging up
// when asked); then the process exits with `errorlevel`. It runs once: a
// second ending finds exit_done set.
void od_exit(int errorlevel, bool hangup) {
  kit::ODCloseDoor(errorlevel, hangup);
  std::exit(errorlevel);
}
