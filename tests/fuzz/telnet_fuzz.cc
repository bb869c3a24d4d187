// Fuzz target for the telnet input filter. Layout: byte 0 bit 0 sends the
// greeting first; byte 1 (mod 8) is a count n of chunk sizes that follow,
// each 0-255, used in turn to cut the rest (n = 0: one byte at a time).
//
// Properties: any cut gives the same data, reply and option state as one
// call; the reply is whole IAC verb option commands; a refusal of an option
// we never take is sent at most once; and data escaped for the wire comes
// back as it was, but for the CR NUL / CR LF rule; the peer counts as
// speaking telnet once it sent an IAC.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/transport/telnet_filter.h"

namespace {

namespace tn = kit::telnet;

struct Outcome {
  std::string data;
  std::string reply;
  kit::TelnetFilter filter;
};

void CheckReply(std::string_view reply) {
  if (reply.size() % 3 != 0) __builtin_trap();
  bool wont_sent[256] = {};
  bool dont_sent[256] = {};
  for (std::size_t i = 0; i < reply.size(); i += 3) {
    const auto iac = static_cast<std::uint8_t>(reply[i]);
    const auto verb = static_cast<std::uint8_t>(reply[i + 1]);
    const auto option = static_cast<std::uint8_t>(reply[i + 2]);
    if (iac != tn::kIac || verb < tn::kWill || verb > tn::kDont) {
      __builtin_trap();
    }
    // We never turn these on, so each WONT / DONT for them is a refusal.
    const bool we_never_will =
        option != tn::kBinary && option != tn::kEcho && option != tn::kSga;
    const bool we_never_accept = option != tn::kBinary && option != tn::kSga;
    if (verb == tn::kWont && we_never_will) {
      if (wont_sent[option]) __builtin_trap();
      wont_sent[option] = true;
    }
    if (verb == tn::kDont && we_never_accept) {
      if (dont_sent[option]) __builtin_trap();
      dont_sent[option] = true;
    }
  }
}

void SameState(const kit::TelnetFilter& a, const kit::TelnetFilter& b) {
  for (int option = 0; option < 256; ++option) {
    const auto o = static_cast<std::uint8_t>(option);
    if (a.local_enabled(o) != b.local_enabled(o) ||
        a.remote_enabled(o) != b.remote_enabled(o)) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const bool greet = (data[0] & 1) != 0;
  const std::size_t n = data[1] % 8;
  if (size < 2 + n) return 0;
  const std::vector<std::size_t> sizes(data + 2, data + 2 + n);
  const std::string_view stream(reinterpret_cast<const char*>(data + 2 + n),
                                size - 2 - n);

  Outcome once;
  Outcome cut;
  if (greet) {
    if (once.filter.Greeting() != cut.filter.Greeting()) __builtin_trap();
  }
  once.filter.Receive(stream, &once.data, &once.reply);

  std::size_t at = 0;
  for (std::size_t k = 0; at < stream.size(); ++k) {
    const std::size_t len = n == 0 ? 1 : sizes[k % n];
    const std::string_view piece = stream.substr(at, len);
    cut.filter.Receive(piece, &cut.data, &cut.reply);
    at += piece.size();
    if (k > 2 * stream.size() + 16) break;  // every size 0: nothing to cut
  }
  if (at == stream.size() &&
      (cut.data != once.data || cut.reply != once.reply)) {
    __builtin_trap();
  }
  if (at == stream.size()) SameState(once.filter, cut.filter);
  // The peer speaks telnet exactly when it sent a 0xFF, however cut.
  const bool any_iac = stream.find('\xff') != std::string_view::npos;
  if (once.filter.peer_spoke_telnet() != any_iac) __builtin_trap();
  if (at == stream.size() && cut.filter.peer_spoke_telnet() != any_iac) {
    __builtin_trap();
  }
  CheckReply(once.reply);
  if (once.data.size() > stream.size()) __builtin_trap();

  // What the door sends escaped, a peer's filter reads back unchanged.
  std::string wire;
  kit::TelnetFilter::Escape(stream, &wire);
  kit::TelnetFilter peer;
  std::string back;
  std::string reply;
  peer.Receive(wire, &back, &reply);
  std::string expected;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const char c = stream[i];
    if ((c == '\0' || c == '\n') && i > 0 && stream[i - 1] == '\r') continue;
    expected.push_back(c);
  }
  if (back != expected || !reply.empty()) __builtin_trap();
  return 0;
}
