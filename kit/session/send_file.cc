// Screen files: through the frame where the screen model reads all of one,
// raw otherwise, with the caller's keys to stop or pause them and a pause
// each screenful. They go out half the link's window at a time, and the
// keys are looked at after each piece: a stop key finds no more than the
// window still on its way.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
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

// Screen art is a few kilobytes; a megabyte is an hour at 2400 bps. More is
// no screen file, and must not be read into memory whole.
constexpr std::size_t kMaxScreenFileBytes = 1 << 20;
constexpr char kPrompt[] = "Continue? [Y/n/=]";
// A file whose difference the link carries in this time needs no stop key:
// with the window still in flight after it, a key could not stop it any
// sooner. It stays in the frame and goes out with what is drawn over it.
constexpr std::int64_t kQuickFileMs = 200;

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

// The end of the stretch of `content` from `pos` that goes before the next
// page pause (after the line feed that fills the page), or `end`.
std::size_t PageEnd(std::string_view content, std::size_t pos,
                    std::size_t end, int lines_per_page, bool nonstop) {
  if (nonstop) return end;
  int lines = 0;
  for (std::size_t i = pos; i < end; ++i) {
    if (content[i] == '\n' && ++lines >= lines_per_page) return i + 1;
  }
  return end;
}

// Sends one stretch of a screen file, piece by piece. False when the
// caller stopped it. `flow` starts once the file has begun: the kernel's
// turn would otherwise send the frame's cursor move ahead of it, which the
// file may make needless.
bool SendStretch(std::string_view stretch, bool may_frame,
                 std::optional<FlowKeys>* flow) {
  Session& s = ODSession();
  std::string first;
  std::string plan;
  s.encoder.BeginFile(stretch, may_frame, &first, &plan);
  const auto quick = static_cast<std::size_t>(
      s.pacer.bytes_per_second() * kQuickFileMs / 1000);
  if (plan.size() <= quick && s.encoder.KeepFileInFrame()) return true;
  ODSendBytes(first);
  if (!flow->has_value()) flow->emplace();
  const std::size_t step = std::max<std::size_t>(1, s.pacer.limit() / 2);
  std::size_t pos = 0;
  while (pos < plan.size()) {
    std::size_t end = std::min(plan.size(), pos + step);
    s.encoder.SentFile(std::string_view(plan).substr(pos, end - pos));
    // A stop never leaves the terminal inside a control sequence.
    while (s.encoder.InSequence() && end < plan.size()) {
      s.encoder.SentFile(std::string_view(plan).substr(end++, 1));
    }
    ODSendBytes(std::string_view(plan).substr(pos, end - pos));
    ODFlushOutput();  // returns with no more than the window in flight
    pos = end;
    switch ((*flow)->Take()) {
      case FlowKey::kStop:
        s.encoder.EndFile();
        return false;
      case FlowKey::kPause:
        (*flow)->Pause();
        break;
      case FlowKey::kNone:
        break;
    }
    if (!s.encoder.InFile() && pos < plan.size()) {
      // The kit drew meanwhile (a sysop's chat): what is left goes after
      // it, the file's own bytes where it went as it stands, the whole
      // file again through the frame otherwise.
      const bool raw = plan == stretch;
      const std::string rest(raw ? stretch.substr(pos) : stretch);
      first.clear();
      s.encoder.BeginFile(rest, may_frame && !raw, &first, &plan);
      ODSendBytes(first);
      pos = 0;
    }
  }
  s.encoder.EndFile();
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
  std::optional<kit::FlowKeys> flow;
  // A DOS end-of-file mark ends the screen; what follows (a SAUCE record)
  // is not for the caller's eyes.
  const std::size_t end = std::min(content.find('\x1a'), content.size());
  const std::string_view file = std::string_view(content).substr(0, end);
  std::size_t pos = 0;
  while (pos < end) {
    const std::size_t page_end =
        kit::PageEnd(file, pos, end, lines_per_page, nonstop);
    // Only a file that goes out whole, with no pause in it, joins the frame.
    const bool whole = pos == 0 && page_end == end;
    if (!kit::SendStretch(file.substr(pos, page_end - pos), whole, &flow)) {
      return true;
    }
    pos = page_end;
    if (pos < end) {
      // Between lines: notices may come.
      kit::ODSession().in_screen_file = false;
      const bool go_on = kit::PagePause(&nonstop);
      kit::ODSession().in_screen_file = true;
      if (!go_on) return true;
      flow->Forget();
    }
  }
  return true;
}
