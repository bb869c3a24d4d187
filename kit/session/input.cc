// The input calls: raw characters, decoded events, an answer from a list,
// and a line of text.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/input/key_decoder.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"
#include "od_kit.h"

namespace {

constexpr std::uint32_t kNoTimeout = 0xFFFFFFFF;
constexpr std::size_t kDecodeWindow = 2 * kit::kMaxSequenceLength;
constexpr std::int64_t kForever = INT64_MAX / 2;

constexpr unsigned char kDel = 0x7F;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The next key for line input, waiting without limit. An escape sequence
// (a cursor key) or NUL + scan code (a local extended key) is no text: it
// is dropped whole, never left behind as "[D".
unsigned char NextLineKey() {
  kit::Session& s = kit::ODSession();
  for (;;) {
    od_kernel();
    if (s.keys.empty()) {
      kit::ODWaitForInput(kForever);
      continue;
    }
    const std::size_t look = std::min(s.keys.size(), kDecodeWindow);
    const auto end = s.keys.begin() + static_cast<std::ptrdiff_t>(look);
    const std::vector<kit::QueuedKey> pending(s.keys.begin(), end);
    const kit::FrontSequence front =
        kit::MeasureFrontSequence(pending, kit::ODNowMs());
    if (front.need_more) {
      kit::ODWaitForInput(std::min(front.decide_at_ms, kForever),
                          s.keys.size());
      continue;
    }
    if (front.length > 0) {
      s.keys.erase(s.keys.begin(),
                   s.keys.begin() + static_cast<std::ptrdiff_t>(front.length));
      continue;
    }
    const unsigned char c = s.keys.front().value;
    s.keys.pop_front();
    return c;
  }
}

}  // namespace

char od_get_key(bool wait) {
  if (!kit::ODState().started) return 0;
  kit::Session& s = kit::ODSession();
  if (!wait) {
    // A door that draws while it looks for a key (the splash) owes the
    // caller nothing: that time is the caller's to act in.
    const kit::AskingForKey asking;
    od_kernel();
    if (s.keys.empty()) {
      // The caller is not kept waiting for what was drawn meanwhile.
      kit::ODFlushOutput();
      return 0;
    }
  } else {
    od_kernel();
    while (s.keys.empty()) kit::ODWaitForInput(kForever);
  }
  const char c = static_cast<char>(s.keys.front().value);
  s.keys.pop_front();
  return c;
}

bool od_get_input(tODInputEvent* event, std::uint32_t timeout_ms,
                  std::uint16_t /*flags*/) {
  if (!kit::ODState().started || event == nullptr) return false;
  kit::Session& s = kit::ODSession();
  const std::int64_t start = kit::ODNowMs();
  const std::int64_t until =
      timeout_ms == kNoTimeout ? kForever : start + timeout_ms;
  for (;;) {
    od_kernel();
    std::int64_t wake = until;
    if (!s.keys.empty()) {
      // No event is longer than the longest sequence: the decoder needs only
      // the front of the queue, however much a caller pasted.
      const std::size_t look = std::min(s.keys.size(), kDecodeWindow);
      const auto end = s.keys.begin() + static_cast<std::ptrdiff_t>(look);
      const std::vector<kit::QueuedKey> pending(s.keys.begin(), end);
      const kit::DecodeResult r = kit::DecodeKey(pending, kit::ODNowMs());
      if (r.status == kit::DecodeStatus::kEvent) {
        s.keys.erase(s.keys.begin(),
                     s.keys.begin() + static_cast<std::ptrdiff_t>(r.consumed));
        *event = r.event;
        return true;
      }
      // Swallowed sequences need not wait for the next event to go.
      s.keys.erase(s.keys.begin(),
                   s.keys.begin() + static_cast<std::ptrdiff_t>(r.consumed));
      wake = std::min(wake, r.decide_at_ms);
    }
    const std::int64_t now = kit::ODNowMs();
    if (now >= until) return false;
    // Wait for more bytes of a sequence, or for its latency to pass.
    kit::ODWaitForInput(wake, s.keys.size());
  }
}

char od_get_answer(const char* accepted) {
  // Before start-up there is nobody to answer.
  if (accepted == nullptr || *accepted == '\0' || !kit::ODState().started) {
    return 0;
  }
  for (;;) {
    const char key = od_get_key(true);
    if (key == 0) {
      od_get_key(true);  // an extended key's scan code is no answer
      continue;
    }
    for (const char* p = accepted; *p; ++p) {
      if (Lower(*p) == Lower(key)) return *p;
    }
  }
}

void od_input_str(char* buffer, int max_length, unsigned char min_char,
                  unsigned char max_char) {
  if (buffer == nullptr || max_length < 0) return;
  if (!kit::ODState().started) {
    buffer[0] = '\0';
    return;
  }
  std::string text;
  for (;;) {
    const unsigned char c = NextLineKey();
    if (c == '\r' || c == '\n') break;
    // Today's terminals send DEL for Backspace.
    if (c == '\b' || c == kDel) {
      if (!text.empty()) {
        text.pop_back();
        kit::ODSendText("\b \b");
      }
      continue;
    }
    if (c >= min_char && c <= max_char &&
        static_cast<int>(text.size()) < max_length) {
      text.push_back(static_cast<char>(c));
      kit::ODSendText(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  kit::ODSendText("\n\r");
}
