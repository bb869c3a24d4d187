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

// How long a lone ESC (or a NUL without its scan code) waits for the rest
// of its sequence before it counts as a character of its own.
inline constexpr std::int64_t kEscapeLatencyMs = 250;
// A CSI sequence longer than this is taken as garbage and discarded.
inline constexpr std::size_t kMaxSequenceLength = 16;
// kNeedMore with nothing to wait for: only a new key changes the outcome.
inline constexpr std::int64_t kNoDecision = INT64_MAX;

enum class DecodeStatus { kEvent, kNeedMore };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::kNeedMore;
  tODInputEvent event{};
  // kEvent: the keys the event used up, counted from the front (including
  // any swallowed sequences before it). kNeedMore: keys at the front that
  // are already known to be discarded (unknown sequences); the caller may
  // drop them now or with the next event.
  std::size_t consumed = 0;
  // With kNeedMore: when asking again can give an event without new keys
  // (the latency of a pending ESC ends), or kNoDecision.
  std::int64_t decide_at_ms = kNoDecision;
};

// Decodes the first event of `pending`, oldest key first.
//  - ESC sequences of VT/ANSI terminals (ESC [ x, ESC O x, ESC x) give the
//    extended key of the sequence table; complete CSI sequences that are not
//    in the table are swallowed.
//  - ESC followed by a byte that starts no sequence gives the character ESC
//    and leaves that byte queued.
//  - A sequence still incomplete kEscapeLatencyMs after its last key arrived
//    gives the character ESC (or NUL); until then kNeedMore.
//  - NUL + code gives the extended key `code`; Ctrl-E/X/S/D give up, down,
//    left, right; DEL (0x7F) gives Delete.
//  - Anything else is EVENT_CHARACTER.
// bFromRemote is the first key's source. A key from the other source ends a
// sequence. An empty `pending` gives kNeedMore.
[[nodiscard]] DecodeResult DecodeKey(std::span<const QueuedKey> pending,
                                     std::int64_t now_ms);

// The keys at the front of `pending` that make one escape sequence (known
// or not) or NUL + scan code: what line input drops whole, so that an arrow
// key never leaves "[D" behind. `length` 0: the front starts no sequence (an
// ordinary key, or an ESC that stands alone). With `need_more`, wait for
// another key or until `decide_at_ms`, then ask again.
struct FrontSequence {
  bool need_more = false;
  std::size_t length = 0;
  std::int64_t decide_at_ms = kNoDecision;
};
[[nodiscard]] FrontSequence MeasureFrontSequence(
    std::span<const QueuedKey> pending, std::int64_t now_ms);

}  // namespace kit

#endif  // ZBX_KIT_INPUT_KEY_DECODER_H_
