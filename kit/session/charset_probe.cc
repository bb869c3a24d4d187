// The caller's character set as the start-up plan chose it (CP437 unless
// -UTF8 or CharacterSet says otherwise); AUTO asks the caller's terminal.
#include <poll.h>

#include <algorithm>
#include <utility>

#include "kit/platform/trace.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"

namespace kit {
namespace {

// A terminal on the other side of the world answers well within this.
constexpr std::int64_t kProbeWaitMs = 500;
// One that answers later still does so within this.
constexpr std::int64_t kLateReplyMs = 5000;
constexpr std::int64_t kWriteWaitMs = 2000;

// Writes bytes that are not for the screen model (the probe), straight to
// the channel.
void WriteDirect(std::string_view bytes) {
  Session& s = ODSession();
  const std::int64_t until = ODNowMs() + kWriteWaitMs;
  while (!bytes.empty() && ODNowMs() < until) {
    std::size_t written = 0;
    const IoStatus status = s.transport->Write(bytes, &written);
    bytes.remove_prefix(written);
    if (status == IoStatus::kCarrierLost) ODCarrierLost();
    if (bytes.empty()) break;
    pollfd fd{s.transport->write_fd(), POLLOUT, 0};
    ::poll(&fd, 1, 50);
  }
}

// Sends the probe and waits for the cursor report. Keys typed meanwhile
// are in *typed afterwards, in order.
ProbeReply Probe(std::string* typed) {
  Session& s = ODSession();
  WriteDirect(CharsetProbeBytes());
  std::string got;
  ProbeReply reply = ProbeReply::kNone;
  const std::int64_t until = ODNowMs() + kProbeWaitMs;
  for (std::int64_t now = ODNowMs(); reply == ProbeReply::kNone && now < until;
       now = ODNowMs()) {
    pollfd fd{s.transport->poll_fd(), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(until - now, 50)));
    const IoStatus status = s.transport->Read(&got);
    if (status == IoStatus::kCarrierLost) ODCarrierLost();
    typed->clear();
    reply = FindProbeReply(got, typed);
  }
  WriteDirect(CharsetProbeCleanup());
  if (reply == ProbeReply::kNone) {
    s.late_probe_reply_until_ms = ODNowMs() + kLateReplyMs;
  }
  return reply;
}

}  // namespace

void ODDropLateProbeReply(std::string* bytes) {
  Session& s = ODSession();
  if (s.late_probe_reply_until_ms == 0 || bytes->empty()) return;
  if (ODNowMs() >= s.late_probe_reply_until_ms) {
    s.late_probe_reply_until_ms = 0;
    return;
  }
  std::string rest;
  if (FindProbeReply(*bytes, &rest) != ProbeReply::kNone) {
    s.late_probe_reply_until_ms = 0;
    *bytes = std::move(rest);
  }
}

void ODSetUpCallerCharset() {
  Session& s = ODSession();
  const KitState& st = ODState();
  // A caller at the console sees the glyphs the console draws.
  if (!s.transport) return;
  CallerCharset charset = st.plan.charset;
  std::string typed;
  if (charset == CallerCharset::kAuto) {
    // Only an ANSI terminal answers a cursor position request.
    const bool ansi = s.encoder.kind() == TermKind::kAnsi;
    const ProbeReply reply = ansi ? Probe(&typed) : ProbeReply::kNone;
    charset = reply == ProbeReply::kUtf8 ? CallerCharset::kUtf8
                                         : CallerCharset::kCp437;
    ZBX_TRACE("AUTO: %s", !ansi ? "no ANSI, so CP437 unasked"
                          : reply == ProbeReply::kUtf8
                              ? "the terminal showed UTF-8 in one column"
                          : reply == ProbeReply::kNone
                              ? "no answer to the probe, so CP437"
                              : "the terminal counted bytes, so CP437");
  }
  ZBX_TRACE("caller's character set: %s",
            charset == CallerCharset::kUtf8 ? "UTF-8" : "CP437");
  if (charset == CallerCharset::kUtf8) {
    s.utf8_out.emplace(s.encoder.kind());
    s.utf8_in.emplace();
  }
  ODQueueCallerBytes(typed);
}

}  // namespace kit
