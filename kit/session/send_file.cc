// Screen files: through the frame where the screen model reads all of one,
// raw otherwise, with the caller's keys to stop or pause them and a pause
// each screenful. They go out half the link's window at a time, and the
// keys are looked at after each piece: a stop key finds no more than the
// window still on its way. A whole file through the frame instead stays
// there, to go with what is drawn over it: at once where the link carries
// it quickly, held with its keys watched (held_file.h) where it does not.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/input/key_decoder.h"
#include "kit/platform/whole_file.h"
#include "kit/session/flow_keys.h"
#include "kit/session/held_file.h"
#include "kit/session/io_loop.h"
#include "kit/session/kernel.h"
#include "kit/session/kit_state.h"
#include "kit/session/output.h"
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

// Keys already waiting when a screen file starts are type-ahead for what
// follows (flow_keys.h): only a key new since the last look can stop or
// pause the file.
class FlowKeys {
 public:
  FlowKeys() {
    ODKernelTurn();  // od_kernel() may not look at the channel just now
    seen_ = ODSession().keys.size();
  }

  FlowKey Take() {
    ODKernelTurn();  // a key typed just now must stop the very next chunk
    return ScanFlowKeys(&ODSession().keys, &seen_, &typing_ahead_, ODNowMs());
  }

  // A pause lasts until the next new key, which is used up.
  void Pause() {
    Session& s = ODSession();
    for (;;) {
      seen_ = std::min(seen_, s.keys.size());
      std::int64_t decide_at_ms = INT64_MAX / 2;
      if (TakeResumeKey(&s.keys, seen_, ODNowMs(), &decide_at_ms)) return;
      if (s.keys.size() <= seen_) {
        ODWaitForInput(INT64_MAX / 2, seen_);
      } else {
        ODWaitForInput(decide_at_ms, s.keys.size());
      }
    }
  }

  // Keys the page pause leaves are type-ahead too.
  void Forget() { seen_ = ODSession().keys.size(); }

 private:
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
  // Longer, on a link whose queued bytes can be taken back: the file stays
  // in the frame too, and goes with what is drawn over it, while its stop
  // and pause keys are watched as they come.
  if (!flow->has_value()) {
    ODKernelTurn();  // what was typed before the file is type-ahead
    if (ODHoldFileInFrame()) return true;
  }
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
