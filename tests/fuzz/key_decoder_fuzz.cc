// Fuzz target for the key decoder. The bytes come in pairs: a key's value,
// then a byte whose bit 0 says the key is remote and whose other bits give
// the gap before it (0-381 ms, so pauses both under and over the ESC
// latency occur).
//
// The queue is decoded twice: all keys at once, and as they arrive one by
// one, with the clock jumping to each decide_at_ms as a caller waiting in
// poll() would. Both runs must consume every key, never hold keys with
// nothing to wait for, and always move on once decide_at_ms has come. When
// every gap is under the latency the two runs give the same events.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/input/key_decoder.h"

namespace {

struct Seen {
  std::uint16_t type;
  std::uint8_t remote;
  std::uint8_t key;
  bool operator==(const Seen&) const = default;
};

// Decodes keys[*pos..end) until the decoder needs a key that has not come
// yet, or until `limit` passes while it waits. Advances *pos and *now.
void Drain(std::span<const kit::QueuedKey> keys, std::size_t end,
           std::int64_t limit, std::size_t* pos, std::int64_t* now,
           std::vector<Seen>* events) {
  bool must_progress = false;
  while (*pos < end) {
    const std::span<const kit::QueuedKey> pending =
        keys.subspan(*pos, end - *pos);
    const kit::DecodeResult r = kit::DecodeKey(pending, *now);
    if (r.consumed > pending.size()) __builtin_trap();
    if (r.status == kit::DecodeStatus::kEvent) {
      if (r.consumed == 0) __builtin_trap();
      if (r.event.bFromRemote > 1) __builtin_trap();
      if (r.event.EventType != EVENT_CHARACTER &&
          r.event.EventType != EVENT_EXTENDED_KEY) {
        __builtin_trap();
      }
      events->push_back(
          {r.event.EventType, r.event.bFromRemote, r.event.chKeyPress});
      *pos += r.consumed;
      must_progress = false;
      continue;
    }
    // The time said to decide has come: the same keys must now decide.
    if (must_progress && r.consumed == 0) __builtin_trap();
    *pos += r.consumed;
    if (*pos == end) break;
    // Keys held with no time to decide would wait for a key that may
    // never come.
    if (r.decide_at_ms == kit::kNoDecision) __builtin_trap();
    if (r.decide_at_ms <= *now) __builtin_trap();
    if (r.decide_at_ms > limit) break;
    *now = r.decide_at_ms;
    must_progress = r.consumed == 0;
  }
}

// Past kMaxSequenceLength a CSI is dropped as far as it has come, so a long
// one split by arrival leaves its tail to be read as keys: arrival order
// then rightly changes the events.
bool HasOverlongCsi(std::span<const kit::QueuedKey> keys) {
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i].value != 0x1B || keys[i + 1].value != '[') continue;
    std::size_t params = 0;
    for (std::size_t j = i + 2;
         j < keys.size() && keys[j].value >= 0x20 && keys[j].value <= 0x3F;
         ++j) {
      ++params;
    }
    if (params + 2 >= kit::kMaxSequenceLength - 1) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<kit::QueuedKey> keys;
  std::int64_t t = 1000;
  bool all_gaps_short = true;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::int64_t gap = (data[i + 1] >> 1) * 3;
    if (gap >= kit::kEscapeLatencyMs) all_gaps_short = false;
    t += gap;
    keys.push_back({data[i], (data[i + 1] & 1) != 0, t});
  }
  if (keys.empty()) {
    const kit::DecodeResult r = kit::DecodeKey({}, t);
    if (r.status != kit::DecodeStatus::kNeedMore || r.consumed != 0) {
      __builtin_trap();
    }
    return 0;
  }
  const std::span<const kit::QueuedKey> all(keys);

  std::vector<Seen> whole;
  std::size_t pos = 0;
  std::int64_t now = keys.back().arrived_ms;
  Drain(all, all.size(), kit::kNoDecision - 1, &pos, &now, &whole);
  if (pos != all.size()) __builtin_trap();

  std::vector<Seen> arriving;
  pos = 0;
  now = keys.front().arrived_ms;
  for (std::size_t have = 1; have <= all.size(); ++have) {
    if (keys[have - 1].arrived_ms > now) now = keys[have - 1].arrived_ms;
    const std::int64_t next =
        have < all.size() ? keys[have].arrived_ms - 1 : kit::kNoDecision - 1;
    Drain(all, have, next, &pos, &now, &arriving);
  }
  if (pos != all.size()) __builtin_trap();

  if (all_gaps_short && !HasOverlongCsi(all) && whole != arriving) {
    __builtin_trap();
  }
  return 0;
}
