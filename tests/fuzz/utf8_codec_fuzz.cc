// Fuzz target for the caller's character set at the channel's edge. The
// first byte picks the terminal language and a split point; the rest are
// the bytes.
//
// - Out and in, split anywhere, give the same bytes as in one piece.
// - A CP437 stream sent out as UTF-8 and read back in is the stream again,
//   with an ANSI caller's form feeds as ESC[2J ESC[H.
// - Text typed in UTF-8 never grows on its way to CP437.
// - The probe reply search keeps every byte that is not the reply, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/output/probe_reply.h"
#include "kit/output/utf8_codec.h"

namespace {

std::string Out(kit::TermKind kind, std::string_view a, std::string_view b) {
  kit::Utf8Output filter(kind);
  std::string out;
  filter.Convert(a, &out);
  filter.Convert(b, &out);
  return out;
}

std::string In(std::string_view a, std::string_view b) {
  kit::Utf8Input filter;
  std::string out;
  filter.Convert(a, &out);
  filter.Convert(b, &out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const kit::TermKind kinds[] = {kit::TermKind::kPlain, kit::TermKind::kAnsi,
                                 kit::TermKind::kAvatar};
  const kit::TermKind kind = kinds[data[0] % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1),
                               size - 1);
  const std::size_t cut = bytes.empty() ? 0 : (data[0] / 3) % (bytes.size() + 1);
  const std::string_view a = bytes.substr(0, cut), b = bytes.substr(cut);

  const std::string whole_out = Out(kind, bytes, {});
  if (Out(kind, a, b) != whole_out) __builtin_trap();
  if (kind != kit::TermKind::kAvatar) {
    std::string expected;
    for (const char c : bytes) {
      if (c == '\f' && kind == kit::TermKind::kAnsi) {
        expected += "\x1b[2J\x1b[H";
      } else {
        expected += c;
      }
    }
    if (In(whole_out, {}) != expected) __builtin_trap();
  }

  const std::string whole_in = In(bytes, {});
  if (In(a, b) != whole_in) __builtin_trap();
  if (whole_in.size() > bytes.size()) __builtin_trap();

  // The probe's answers: chunking changes nothing, nothing answered means
  // every byte is a key (up to the cap), and what is kept stays capped.
  std::string rest;
  kit::ProbeReader whole;
  whole.Feed(bytes, &rest);
  whole.Finish(&rest);
  std::string rest_split;
  kit::ProbeReader split;
  split.Feed(a, &rest_split);
  split.Feed(b, &rest_split);
  split.Finish(&rest_split);
  if (rest_split != rest || split.cursor_report() != whole.cursor_report() ||
      split.device() != whole.device()) {
    __builtin_trap();
  }
  if (rest.size() > kit::kMaxProbeKeys) __builtin_trap();
  const bool answered = whole.cursor_report() != kit::ProbeReply::kNone ||
                        whole.device() != kit::DeviceAnswer::kNone;
  if (!answered && rest != bytes.substr(0, kit::kMaxProbeKeys)) {
    __builtin_trap();
  }
  if (answered && rest.size() + 3 > bytes.size()) {
    __builtin_trap();  // an answer is at least ESC [ c
  }
  return 0;
}
