/*
 * Holds od_control and the single KitState, built on first use.
 */
#include "kit/session/kit_state.h"

#include "od_kit.h"

OdControl od_control{};

namespace kit {

KitState& ODState() {
  static KitState state;
  return state;
}

}  // namespace kit
