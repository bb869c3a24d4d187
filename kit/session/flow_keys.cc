#include "kit/session/flow_keys.h"

#include <algorithm>
#include <vector>

namespace kit {
namespace {

// The escape sequence or extended key that starts at key `at`, if any.
FrontSequence SequenceAt(const std::deque<QueuedKey>& keys, std::size_t at,
                         std::int64_t now_ms) {
  const std::size_t end = std::min(keys.size(), at + 2 * kMaxSequenceLength);
  const std::vector<QueuedKey> window(
      keys.begin() + static_cast<std::ptrdiff_t>(at),
      keys.begin() + static_cast<std::ptrdiff_t>(end));
  return MeasureFrontSequence(window, now_ms);
}

}  // namespace

FlowKey ScanFlowKeys(std::deque<QueuedKey>* keys, std::size_t* next,
                     bool* typing_ahead, std::int64_t now_ms, bool* waiting) {
  if (waiting != nullptr) *waiting = false;
  *next = std::min(*next, keys->size());
  while (*next < keys->size()) {
    if (*typing_ahead) {
      *next = keys->size();
      break;
    }
    // A function key (ESC O S is F4) or a local extended key (NUL and a
    // scan code, 'P' for Down) is one key for what follows: its letters
    // neither stop nor pause the file.
    const FrontSequence sequence = SequenceAt(*keys, *next, now_ms);
    if (sequence.need_more) {
      if (waiting != nullptr) *waiting = true;
      return FlowKey::kNone;
    }
    if (sequence.length > 0) {
      *next += sequence.length;
      *typing_ahead = true;
      continue;
    }
    const auto key = keys->begin() + static_cast<std::ptrdiff_t>(*next);
    switch (key->value) {
      case 's': case 'S': case 0x03: case 0x0B: case 0x18:
        keys->erase(key);
        return FlowKey::kStop;
      case 'p': case 'P':
        keys->erase(key);
        return FlowKey::kPause;
      default:
        ++*next;
        *typing_ahead = true;
    }
  }
  return FlowKey::kNone;
}

bool TakeResumeKey(std::deque<QueuedKey>* keys, std::size_t at,
                   std::int64_t now_ms, std::int64_t* decide_at_ms) {
  if (keys->size() <= at) return false;
  const FrontSequence sequence = SequenceAt(*keys, at, now_ms);
  if (sequence.need_more) {
    *decide_at_ms = sequence.decide_at_ms;
    return false;
  }
  const auto from = keys->begin() + static_cast<std::ptrdiff_t>(at);
  keys->erase(from, from + static_cast<std::ptrdiff_t>(
                               std::max<std::size_t>(sequence.length, 1)));
  return true;
}

}  // namespace kit
