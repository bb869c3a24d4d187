/*
 * Defines the program-wide od_control and the single KitState, and reads time through that state's
 * clock.
 */
#include "kit/session/kit_state.h"

#include "od_kit.h"

OdControl od_control{};

namespace kit {

KitState& ODState() {
  static KitState state;
  return state;
}

std::int64_t ODNowMs() { return ODState().clock->NowMillis(); }
std::int64_t ODNowS() { return ODState().clock->NowSeconds(); }

}  // namespace kit
