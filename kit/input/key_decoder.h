// Turns the raw key queue into input events: remote escape sequences and
// control-key equivalents become extended keys (PC scan codes). A pure step
// function: the time is passed in, nothing sleeps.
#ifndef ZBX_KIT_INPUT_KEY_DECODER_H_
#define ZBX_KIT_INPUT_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "od_kit.h"

namespace kit {

// One raw character in the kit's input queue.
struct QueuedKey {
  std::uint8_t value = 0;
  bool from_remote = false;
  std::int64_t arrived_ms = 0;  // monotonic time it was queued
};

inline constexpr std::int64_t kEscapeLatencyMs = 250;

enum class DecodeStatus { kEvent, kNeedMore };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kNeedMore;
  tODInputEvent event{};
  std::size_t consumed = 0;
  // With kNeedMore: the time at which a lone ESC becomes the character ESC.
  std::int64_t decide_at_ms = 0;
};

// REQUIRES: !pending.empty().
DecodeResult DecodeKey(std::span<const QueuedKey> pending, std::int64_t now_ms);

}  // namespace kit

#endif  // ZBX_KIT_INPUT_KEY_DECODER_H_
