// The decoder looks at one event's worth of keys at a time (DecodeOne) and
// says whether they make an event, are garbage to drop, or need more keys.
#include "kit/input/key_decoder.h"

#include <string>

#include "kit/input/key_table.h"

namespace kit {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kNul = 0x00;

enum class StepKind { kEvent, kDiscard, kNeedMore };

struct Step {
  StepKind kind = StepKind::kNeedMore;
  tODInputEvent event{};
  std::size_t length = 0;
  std::int64_t decide_at_ms = kNoDecision;
};

Step Event(std::uint16_t type, std::uint8_t code, const QueuedKey& first,
           std::size_t length) {
  Step step;
  step.kind = StepKind::kEvent;
  step.event.EventType = type;
  step.event.bFromRemote = first.from_remote ? 1 : 0;
  step.event.chKeyPress = code;
  step.length = length;
  return step;
}

Step Character(const QueuedKey& key) {
  return Event(EVENT_CHARACTER, key.value, key, 1);
}

Step Discard(std::size_t length) {
  Step step;
  step.kind = StepKind::kDiscard;
  step.length = length;
  return step;
}

// The sequence so far ends the queue: wait for the rest until the latency
// after its last key has passed, then the first key stands alone.
Step IncompleteOrAlone(std::span<const QueuedKey> keys, std::size_t have,
                       std::int64_t now_ms) {
  const std::int64_t decide_at = keys[have - 1].arrived_ms + kEscapeLatencyMs;
  if (now_ms >= decide_at) return Character(keys[0]);
  Step step;
  step.decide_at_ms = decide_at;
  return step;
}

bool SameSource(const QueuedKey& a, const QueuedKey& b) {
  return a.from_remote == b.from_remote;
}

bool IsFinalByte(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameterOrIntermediate(std::uint8_t c) {
  return c >= 0x20 && c <= 0x3F;
}

// "[1;5C" (xterm modifiers) and "[C" mean the same key to a door: keep the
// first parameter only, and drop a lone default "1" before a letter.
std::string NormalizeCsi(std::span<const QueuedKey> body) {
  std::string params;
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    params.push_back(static_cast<char>(body[i].value));
  }
  const char final_byte = static_cast<char>(body.back().value);
  if (const auto semicolon = params.find(';'); semicolon != std::string::npos) {
    params.resize(semicolon);
  }
  if (final_byte != '~' && params == "1") params.clear();
  return "[" + params + final_byte;
}

// CSI: ESC [ parameters/intermediates final (ECMA-48 5.4). Past
// kMaxSequenceLength the sequence is garbage: it is dropped through its final
// byte, or as far as it has come, and never waited for.
Step DecodeCsi(std::span<const QueuedKey> keys, std::int64_t now_ms) {
  std::size_t i = 2;
  for (; i < keys.size() && SameSource(keys[i], keys[0]); ++i) {
    const std::uint8_t c = keys[i].value;
    if (IsFinalByte(c)) {
      if (i + 1 > kMaxSequenceLength) return Discard(i + 1);
      const std::string name = NormalizeCsi(keys.subspan(2, i - 1));
      if (auto scan = ScanCodeOfSequence(name)) {
        return Event(EVENT_EXTENDED_KEY, *scan, keys[0], i + 1);
      }
      return Discard(i + 1);
    }
    if (!IsParameterOrIntermediate(c)) break;
  }
  if (i > kMaxSequenceLength) return Discard(i);
  if (i < keys.size()) return Character(keys[0]);  // not a sequence after all
  return IncompleteOrAlone(keys, i, now_ms);
}

// SS3: ESC O final (the VT100 application keypad).
Step DecodeSs3(std::span<const QueuedKey> keys, std::int64_t now_ms) {
  if (keys.size() < 3) return IncompleteOrAlone(keys, keys.size(), now_ms);
  const std::uint8_t c = keys[2].value;
  if (!SameSource(keys[2], keys[0]) || !IsFinalByte(c)) {
    return Character(keys[0]);
  }
  const std::string name{'O', static_cast<char>(c)};
  if (auto scan = ScanCodeOfSequence(name)) {
    return Event(EVENT_EXTENDED_KEY, *scan, keys[0], 3);
  }
  return Discard(3);
}

Step DecodeEscape(std::span<const QueuedKey> keys, std::int64_t now_ms) {
  if (keys.size() == 1) return IncompleteOrAlone(keys, 1, now_ms);
  if (!SameSource(keys[1], keys[0])) return Character(keys[0]);
  const std::uint8_t next = keys[1].value;
  if (next == '[') return DecodeCsi(keys, now_ms);
  if (next == 'O') return DecodeSs3(keys, now_ms);
  const std::string name{static_cast<char>(next)};
  if (auto scan = ScanCodeOfSequence(name)) {
    return Event(EVENT_EXTENDED_KEY, *scan, keys[0], 2);
  }
  return Character(keys[0]);
}

// NUL + scan code: how a PC keyboard (or a terminal imitating one) sends an
// extended key.
Step DecodeNul(std::span<const QueuedKey> keys, std::int64_t now_ms) {
  if (keys.size() == 1) return IncompleteOrAlone(keys, 1, now_ms);
  if (!SameSource(keys[1], keys[0])) return Character(keys[0]);
  return Event(EVENT_EXTENDED_KEY, keys[1].value, keys[0], 2);
}

Step DecodeOne(std::span<const QueuedKey> keys, std::int64_t now_ms) {
  const QueuedKey& first = keys[0];
  if (first.value == kEsc) return DecodeEscape(keys, now_ms);
  if (first.value == kNul) return DecodeNul(keys, now_ms);
  if (auto scan = ScanCodeOfControl(first.value)) {
    return Event(EVENT_EXTENDED_KEY, *scan, first, 1);
  }
  return Character(first);
}

}  // namespace

DecodeResult DecodeKey(std::span<const QueuedKey> pending,
                       std::int64_t now_ms) {
  DecodeResult result;
  std::size_t skipped = 0;
  while (skipped < pending.size()) {
    const Step step = DecodeOne(pending.subspan(skipped), now_ms);
    if (step.kind == StepKind::kDiscard) {
      skipped += step.length;
      continue;
    }
    if (step.kind == StepKind::kEvent) {
      result.status = DecodeStatus::kEvent;
      result.event = step.event;
      result.consumed = skipped + step.length;
      return result;
    }
    result.decide_at_ms = step.decide_at_ms;
    break;
  }
  result.status = DecodeStatus::kNeedMore;
  result.consumed = skipped;
  return result;
}

FrontSequence MeasureFrontSequence(std::span<const QueuedKey> pending,
                                   std::int64_t now_ms) {
  FrontSequence front;
  if (pending.empty()) return front;
  const std::uint8_t first = pending[0].value;
  if (first != kEsc && first != kNul) return front;
  const Step step = DecodeOne(pending, now_ms);
  switch (step.kind) {
    case StepKind::kNeedMore:
      front.need_more = true;
      front.decide_at_ms = step.decide_at_ms;
      break;
    case StepKind::kDiscard:
      front.length = step.length;
      break;
    case StepKind::kEvent:
      if (step.event.EventType == EVENT_EXTENDED_KEY) front.length = step.length;
      break;
  }
  return front;
}

}  // namespace kit
