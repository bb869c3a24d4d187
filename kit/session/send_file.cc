// Screen files: sent raw to the caller and interpreted for the local screen,
// with the caller's keys to stop or pause them and a pause each screenful.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/input/key_decoder.h"
#include "kit/platform/whole_file.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "od_platform.h"

namespace kit {
namespace {

constexpr std::size_t kChunk = 256;
// Screen art is a few kilobytes; a megabyte is an hour at 2400 bps. More is
// no screen file, and must not be read into memory whole.
constexpr std::size_t kMaxScreenFileBytes = 1 << 20;
constexpr char kPrompt[] = "Continue? [Y/n/=]";

enum class FlowKey { kNone, kStop, kPause };

// Keys already waiting when a screen file starts, and keys that arrive
// during it but are no stop or pause key, are type-ahead for what follows:
// only a key new since the last look can stop or pause the file. Once a
// caller types ahead during the file, the keys after are type-ahead too, so
// "x" and then "Saved..." typed over a slow prompt keeps its "S".
class FlowKeys {
 public:
  // What the caller typed before the file, read or not yet, is type-ahead.
  FlowKeys() {
    ODKernelTurn();  // od_kernel() may not look at the channel just now
    seen_ = ODSession().keys.size();
  }

  FlowKey Take() {
    Session& s = ODSession();
    ODKernelTurn();  // a key typed just now must stop the very next chunk
    seen_ = std::min(seen_, s.keys.size());
    while (seen_ < s.keys.size()) {
      if (typing_ahead_) {
        seen_ = s.keys.size();
        break;
      }
      // A function key (ESC O S is F4) or a local extended key (NUL and a
      // scan code, 'P' for Down) is one key for what follows: its letters
      // neither stop nor pause the file.
      const FrontSequence sequence = SequenceAt(seen_);
      if (sequence.need_more) return FlowKey::kNone;  // next chunk tells
      if (sequence.length > 0) {
        seen_ += sequence.length;
        typing_ahead_ = true;
        continue;
      }
      const auto key = s.keys.begin() + static_cast<std::ptrdiff_t>(seen_);
      switch (key->value) {
        case 's': case 'S': case 0x03: case 0x0B: case 0x18:
          s.keys.erase(key);
          return FlowKey::kStop;
        case 'p': case 'P':
          s.keys.erase(key);
          return FlowKey::kPause;
        default:
          ++seen_;
          typing_ahead_ = true;
      }
    }
    return FlowKey::kNone;
  }

  // A pause lasts until the next new key, which is used up (a cursor
  // key's sequence whole).
  void Pause() {
    Session& s = ODSession();
    seen_ = std::min(seen_, s.keys.size());
    while (s.keys.size() <= seen_) ODWaitForInput(INT64_MAX / 2, seen_);
    FrontSequence sequence = SequenceAt(seen_);
    while (sequence.need_more) {
      ODWaitForInput(sequence.decide_at_ms, s.keys.size());
      sequence = SequenceAt(seen_);
    }
    const auto from = s.keys.begin() + static_cast<std::ptrdiff_t>(seen_);
    s.keys.erase(from, from + static_cast<std::ptrdiff_t>(
                                  std::max<std::size_t>(sequence.length, 1)));
  }

  // Keys the page pause leaves are type-ahead too.
  void Forget() { seen_ = ODSession().keys.size(); }

 private:
  // The escape sequence or extended key that starts at key `at`, if any.
  static FrontSequence SequenceAt(std::size_t at) {
    const Session& s = ODSession();
    const std::size_t end =
        std::min(s.keys.size(), at + 2 * kMaxSequenceLength);
    const std::vector<QueuedKey> window(
        s.keys.begin() + static_cast<std::ptrdiff_t>(at),
        s.keys.begin() + static_cast<std::ptrdiff_t>(end));
    return MeasureFrontSequence(window, ODNowMs());
  }

  std::size_t seen_ = 0;
  bool typing_ahead_ = false;  // a key arrived during the file and was kept
};

// The page pause. Returns false when the caller chose to stop; sets
// *nonstop for "=".
bool PagePause(bool* nonstop) {
  Session& s = ODSession();
  const std::uint8_t saved_attr =
      static_cast<std::uint8_t>(s.encoder.state().attr);
  od_set_attrib(od_control.od_continue_col);
  ODSendText(kPrompt);
  char answer = od_get_answer("YyNn=\r\n");
  // Take the prompt off the line again.
  ODSendText("\r");
  od_repeat(' ', sizeof kPrompt - 1);
  ODSendText("\r");
  od_set_attrib(saved_attr);
  if (answer == 'N' || answer == 'n') return false;
  if (answer == '=') *nonstop = true;
  return true;
}

}  // namespace
}  // namespace kit

bool od_send_file(const char* filename) {
  if (filename == nullptr || !kit::ODState().started) return false;
  const std::string path = od_platform::ResolveDosName("", filename);
  std::string content;
  const od_platform::Status read =
      kit::ReadRegularFile(path, &content, kit::kMaxScreenFileBytes);
  if (!read.ok()) {
    // A file that is not there is the door's business; one that is there
    // but cannot be shown, the sysop's.
    if (read.code() != od_platform::StatusCode::kNotFound) {
      od_log_write(("Screen file " + path + " not shown: " + read.why()).c_str());
    }
    return false;
  }

  struct ScreenFileFlag {  // cleared on every way out
    ScreenFileFlag() { kit::ODSession().in_screen_file = true; }
    ~ScreenFileFlag() { kit::ODSession().in_screen_file = false; }
  } flag;
  const int screen_length =
      od_control.user_screen_length ? od_control.user_screen_length : 24;
  const int lines_per_page = std::max(1, screen_length - 2);
  bool nonstop = !od_control.od_page_pausing;
  int lines = 0;
  kit::FlowKeys flow;
  std::string raw;
  // A DOS end-of-file mark ends the screen; what follows (a SAUCE record)
  // is not for the caller's eyes.
  const std::size_t end = std::min(content.find('\x1a'), content.size());
  for (std::size_t pos = 0; pos < end; ++pos) {
    const char c = content[pos];
    raw.push_back(c);
    const bool end_of_page = c == '\n' && !nonstop && ++lines >= lines_per_page;
    if (raw.size() >= kit::kChunk || end_of_page || pos + 1 == end) {
      std::string bytes;
      kit::ODSession().encoder.Raw(raw, &bytes);
      kit::ODSendBytes(bytes);
      raw.clear();
      switch (flow.Take()) {
        case kit::FlowKey::kStop:
          return true;
        case kit::FlowKey::kPause:
          flow.Pause();
          break;
        case kit::FlowKey::kNone:
          break;
      }
    }
    if (end_of_page && pos + 1 < end) {
      lines = 0;
      // Between lines: notices may come.
      kit::ODSession().in_screen_file = false;
      const bool go_on = kit::PagePause(&nonstop);
      kit::ODSession().in_screen_file = true;
      if (!go_on) return true;
      flow.Forget();
    }
  }
  return true;
}
