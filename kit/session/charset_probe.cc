// The caller's character set and the codes its terminal has, chosen at
// start-up: CP437 unless -UTF8 or CharacterSet says otherwise, ANSI.SYS
// codes unless ExtendedCodes says otherwise; AUTO asks the caller's
// terminal, both in one probe.
#include <poll.h>

#include <algorithm>
#include <utility>

#include "kit/output/probe_reply.h"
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

// Sends the probe and waits for the cursor report, which comes after any
// device-attributes answer. Keys typed meanwhile are in *typed afterwards,
// in order; a flood costs no more than ProbeReader keeps.
ProbeReader Probe(bool charset, bool device, std::string* typed) {
  Session& s = ODSession();
  WriteDirect(ProbeRequest(charset, device));
  ProbeReader reader;
  std::string chunk;
  const std::int64_t until = ODNowMs() + kProbeWaitMs;
  for (std::int64_t now = ODNowMs();
       reader.cursor_report() == ProbeReply::kNone && now < until;
       now = ODNowMs()) {
    pollfd fd{s.transport->poll_fd(), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(until - now, 50)));
    chunk.clear();
    const IoStatus status = s.transport->Read(&chunk);
    if (status == IoStatus::kCarrierLost) ODCarrierLost();
    reader.Feed(chunk, typed);
  }
  reader.Finish(typed);
  if (charset) WriteDirect(CharsetProbeCleanup());
  if (reader.cursor_report() == ProbeReply::kNone) {
    s.late_probe_reply_until_ms = ODNowMs() + kLateReplyMs;
  }
  return reader;
}

}  // namespace

void ODDropLateProbeReply(std::string* bytes) {
  Session& s = ODSession();
  if (s.late_probe_reply_until_ms == 0 || bytes->empty()) return;
  if (ODNowMs() >= s.late_probe_reply_until_ms) {
    s.late_probe_reply_until_ms = 0;
    return;
  }
  ProbeReader reader(bytes->size());  // one read: keep every key
  std::string rest;
  reader.Feed(*bytes, &rest);
  reader.Finish(&rest);
  if (reader.device() != DeviceAnswer::kNone ||
      reader.cursor_report() != ProbeReply::kNone) {
    if (reader.cursor_report() != ProbeReply::kNone) {
      s.late_probe_reply_until_ms = 0;
    }
    *bytes = std::move(rest);
  }
}

void ODSetUpCallerCharset() {
  Session& s = ODSession();
  const KitState& st = ODState();
  // A caller at the console sees the glyphs the console draws.
  if (!s.transport) return;
  CallerCharset charset = st.plan.charset;
  // Only an ANSI terminal answers a cursor position request.
  const bool ansi = s.encoder.kind() == TermKind::kAnsi;
  const bool ask_charset = ansi && charset == CallerCharset::kAuto;
  // Without ExtendedCodes the terminal is asked only where the door asks
  // it anyway, for the character set.
  const ExtendedCodes codes = st.held.extended_codes.value_or(
      ask_charset ? ExtendedCodes::kAuto : ExtendedCodes::kNo);
  const bool ask_device = ansi && codes == ExtendedCodes::kAuto;
  std::string typed;
  if (ask_charset || ask_device) {
    const ProbeReader reader = Probe(ask_charset, ask_device, &typed);
    if (ask_charset) {
      const ProbeReply reply = reader.cursor_report();
      charset = reply == ProbeReply::kUtf8 ? CallerCharset::kUtf8
                                           : CallerCharset::kCp437;
      ZBX_TRACE("AUTO: %s", reply == ProbeReply::kUtf8
                                ? "the terminal showed UTF-8 in one column"
                            : reply == ProbeReply::kNone
                                ? "no answer to the probe, so CP437"
                                : "the terminal counted bytes, so CP437");
    }
    s.encoder.UseEcmaExtras(ask_device && reader.HasExtras());
  } else {
    s.encoder.UseEcmaExtras(codes == ExtendedCodes::kYes);
  }
  if (charset == CallerCharset::kAuto) {
    ZBX_TRACE("AUTO: no ANSI, so CP437 unasked");
    charset = CallerCharset::kCp437;
  }
  ZBX_TRACE("device attributes: %s",
            !ask_device ? (codes == ExtendedCodes::kYes
                               ? "not asked, ExtendedCodes Yes: ECH, CHA and REP"
                               : "not asked: ANSI.SYS codes")
            : s.encoder.ecma_extras()
                ? "the terminal has ECH, CHA and REP"
                : "no answer naming a terminal with ECH, CHA and REP");
  ZBX_TRACE("caller's character set: %s",
            charset == CallerCharset::kUtf8 ? "UTF-8" : "CP437");
  if (charset == CallerCharset::kUtf8) {
    s.utf8_out.emplace(s.encoder.kind());
    s.utf8_in.emplace();
  }
  ODQueueCallerBytes(typed);
}

}  // namespace kit
