// The keys that stop or pause a screen file on its way: s, S, ^C, ^K and ^X
// stop it, p and P pause it. Keys waiting before the file, and every key
// from the first one that is neither, are type-ahead for what follows: so
// "x" and then "Saved..." typed over a slow prompt keeps its "S".
#ifndef ZBX_KIT_SESSION_FLOW_KEYS_H_
#define ZBX_KIT_SESSION_FLOW_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <deque>

#include "kit/input/key_decoder.h"

namespace kit {

enum class FlowKey { kNone, kStop, kPause };

// Reads `keys` from *next on. A stop or pause key is taken out of the queue
// and returned, *next left where it stood. Any other key (an escape
// sequence or a local extended key whole, as one) sets *typing_ahead, and
// from then on nothing is taken. Stops before a sequence that is not whole
// yet (*waiting set): the keys after it tell.
FlowKey ScanFlowKeys(std::deque<QueuedKey>* keys, std::size_t* next,
                     bool* typing_ahead, std::int64_t now_ms,
                     bool* waiting = nullptr);

// The key that ends a pause: the first one from `at` on, taken out of the
// queue whole (a cursor key's sequence). False while there is none, or its
// sequence is not whole: *decide_at_ms then says when it will be.
bool TakeResumeKey(std::deque<QueuedKey>* keys, std::size_t at,
                   std::int64_t now_ms, std::int64_t* decide_at_ms);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_FLOW_KEYS_H_
