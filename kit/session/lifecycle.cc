// The start-up steps that belong to the kit's file formats, and the exit
// procedure.
#include <poll.h>

#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "kit/session/log.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "settings/config/config_init.h"

namespace kit {
namespace {

constexpr std::int64_t kExitFlushMs = 3000;
// Waits of 50 ms in a row with nothing taken: a caller who reads nothing.
constexpr int kMostIdleWaits = 10;

// What is still queued for the caller goes out, within a bounded time and
// whatever the channel says: the door is closing either way. A caller who
// takes nothing for half a second gets no more. `at_once`: what the
// channel takes now, without waiting (the sysop ended the call).
void FlushForExit(bool at_once) {
  Session& s = ODSession();
  if (!s.transport) return;
  const std::int64_t until = ODNowMs() + kExitFlushMs;
  int idle_waits = 0;
  while (!s.out.empty() && ODNowMs() < until && idle_waits < kMostIdleWaits) {
    std::size_t written = 0;
    const IoStatus status = s.transport->Write(s.out, &written);
    s.out.erase(0, written);
    if (status == IoStatus::kCarrierLost || at_once) break;
    if (status == IoStatus::kWouldBlock && written == 0) {
      pollfd fd{s.transport->write_fd(), POLLOUT, 0};
      idle_waits = ::poll(&fd, 1, 50) > 0 ? 0 : idle_waits + 1;
    } else {
      idle_waits = 0;
    }
  }
  s.out.clear();
}

bool SysopEnded(KitExit reason) {
  return reason == KitExit::kSysopHangup || reason == KitExit::kReturnToBbs;
}

}  // namespace

void ODStartLog() {
  ODFillLogDefaults(&od_control);
  if (od_control.od_logfile != nullptr) od_control.od_logfile();
}

void ODCloseDoor(int exit_code, bool hangup) {
  KitState& st = ODState();
  if (!st.started || st.exit_done) return;
  // What the encoder held back is part of the last screen, and the BBS
  // writes next in the colour and at the place the program left; screens
  // typed past are not sent now either.
  ODReplacePassedOver();
  ODSettleEncoder();
  st.exit_done = true;
  Session& s = ODSession();
  FlushForExit(SysopEnded(st.exit_reason));
  ODConfigRestoreDirectory(st.held);
  // The BBS gets the time left as of now.
  od_control.user_timelimit = static_cast<std::int16_t>(ODMinutesLeft());
  ODWriteBackDropFile();
  ODLogClose(exit_code);
  if (s.console) {
    s.console->Close();
    s.console.reset();
  }
  if (s.transport) {
    s.transport->Release(hangup);
    s.transport.reset();
  }
}

}  // namespace kit
