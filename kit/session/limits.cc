#include "kit/session/limits.h"

#include <cstdint>

#include "kit/session/kit_state.h"
#include "kit/session/session.h"
#include "od_kit.h"

namespace kit {

void ODStartLimits() {
  Session& s = ODSession();
  s.deadline_s = ODNowS() + std::int64_t{od_control.user_timelimit} * 60;
  s.last_key_ms = s.last_busy_ms = ODNowMs();
  s.next_check_ms = 0;
  s.next_turn_ms = 0;
  // Warnings are for minutes that run out here, not for a short stay the
  // caller came in with.
  s.last_time_warning = ODMinutesLeft();
}

int ODMinutesLeft() {
  const std::int64_t left_s = ODSession().deadline_s - ODNowS();
  if (left_s <= 0) return 0;
  return static_cast<int>((left_s + 59) / 60);
}

}  // namespace kit
