#include "kit/session/held_file.h"

#include "kit/session/flow_keys.h"
#include "kit/session/kit_state.h"
#include "kit/session/queues.h"
#include "kit/session/session.h"

namespace kit {
namespace {

void EndHold() {
  Session& s = ODSession();
  s.encoder.ReleaseFile();
  s.held_file = false;
  s.held_file_paused = false;
}

// The caller's screen keeps what of the file was written; the rest of the
// frame (what the program drew since) still goes.
void StopHeldFile() {
  Session& s = ODSession();
  (void)ODTakeBackQueued();  // where it cannot, what is queued still goes
  s.encoder.TakeOutFile();
  EndHold();
  ODFlushEncoder();
}

}  // namespace

bool ODHoldFileInFrame() {
  Session& s = ODSession();
  if (!ODCanTakeBackQueued() || !s.encoder.KeepFileInFrame(true)) {
    return false;
  }
  s.held_file = true;
  s.held_file_typing_ahead = false;
  s.held_file_paused = false;
  return true;
}

void ODHeldFileKeys(std::size_t from) {
  Session& s = ODSession();
  if (!s.held_file) return;
  if (!s.encoder.HoldsFile()) {  // a clear or another file came since
    EndHold();
    return;
  }
  const std::int64_t now = ODNowMs();
  std::int64_t decide_at_ms = 0;
  if (s.held_file_paused) {
    if (TakeResumeKey(&s.keys, from, now, &decide_at_ms)) {
      s.held_file_paused = false;
    }
    return;
  }
  std::size_t next = from;
  bool waiting = false;
  switch (ScanFlowKeys(&s.keys, &next, &s.held_file_typing_ahead, now,
                       &waiting)) {
    case FlowKey::kStop:
      StopHeldFile();
      break;
    case FlowKey::kPause:
      s.held_file_paused = true;
      // A key typed with the pause key in one go ends it.
      if (TakeResumeKey(&s.keys, next, now, &decide_at_ms)) {
        s.held_file_paused = false;
      }
      break;
    case FlowKey::kNone:
      // The keys after a sequence not yet whole are never looked at
      // again: they are type-ahead, as the sequence would have made them.
      if (waiting) s.held_file_typing_ahead = true;
      break;
  }
}

bool ODHeldFilePaused() {
  const Session& s = ODSession();
  // A clear or another file (a sysop's chat) ends the hold, and its pause.
  return s.held_file && s.held_file_paused && s.encoder.HoldsFile();
}

void ODHeldFileCaughtUp() {
  Session& s = ODSession();
  if (s.held_file && s.encoder.HeldFileShown()) EndHold();
}

}  // namespace kit
