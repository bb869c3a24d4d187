#include "kit/session/queues.h"

#include <string>

#include "kit/session/kit_state.h"
#include "kit/session/session.h"

namespace kit {
namespace {

constexpr std::size_t kMaxQueuedKeys = 4096;

// The caller need not see what was queued while the frame ran ahead: it
// gives way to the difference from the caller's screen to the frame as it
// stands now. Not in the middle of a screen file, whose bytes go as they
// are.
void ReplaceBacklog() {
  if (ODSession().in_screen_file) return;
  if (ODTakeBackQueued()) ODFlushEncoder();
}

}  // namespace

void ODQueueBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (s.transport) {
    if (s.utf8_out) {
      s.utf8_out->Convert(bytes, &s.out);
    } else {
      s.out.append(bytes);
    }
  } else if (s.console && !ODState().exit_done) {
    s.local_backlog += bytes.size();
  }
}

void ODFlushEncoder() {
  std::string bytes;
  ODSession().encoder.Flush(&bytes);
  if (!bytes.empty()) ODQueueBytes(bytes);
}

void ODSettleEncoder() {
  std::string bytes;
  ODSession().encoder.Settle(&bytes);
  if (!bytes.empty()) ODQueueBytes(bytes);
}

void ODQueueCallerBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (bytes.empty()) return;
  std::string cp437;
  if (s.utf8_in) {
    s.utf8_in->Convert(bytes, &cp437);
    bytes = cp437;
  }
  const std::int64_t now = ODNowMs();
  for (unsigned char c : bytes) {
    // A caller who pastes more than the door could ever read loses the rest.
    if (s.keys.size() >= kMaxQueuedKeys) break;
    s.keys.push_back(QueuedKey{c, true, now});
  }
  s.last_key_ms = now;
}

bool ODCanTakeBackQueued() {
  const Session& s = ODSession();
  return s.transport && s.encoder.kind() != TermKind::kPlain && !s.utf8_out;
}

bool ODTakeBackQueued() {
  Session& s = ODSession();
  if (!s.sent_at_rest) return false;
  // The bytes written since the link caught up are read again, once.
  s.sent_model->Feed(s.written_ahead);
  s.written_ahead.clear();
  if (!s.encoder.Resync(*s.sent_model)) return false;
  s.out.clear();
  s.ran_ahead = false;
  return true;
}

void ODReplacePassedOver() {
  if (ODSession().ran_ahead) ReplaceBacklog();
}

}  // namespace kit
