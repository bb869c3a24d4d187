// The telnet side of a socket caller (RFC 854 commands, RFC 1143 option
// negotiation, simplified): strips commands and negotiation from what the
// caller sends, answers what must be answered, and escapes 0xFF going out.
// Pure and stateful: bytes may be split anywhere between calls.
#ifndef ZBX_KIT_TRANSPORT_TELNET_FILTER_H_
#define ZBX_KIT_TRANSPORT_TELNET_FILTER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/transport/enter_fold.h"

namespace kit {

namespace telnet {
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kBinary = 0;  // RFC 856
inline constexpr std::uint8_t kEcho = 1;    // RFC 857
inline constexpr std::uint8_t kSga = 3;     // RFC 858, suppress go-ahead
inline constexpr std::uint8_t kTimingMark = 6;  // RFC 860, a keepalive
}  // namespace telnet

// A subnegotiation longer than this is abandoned: the peer cannot make us
// swallow its data for ever.
inline constexpr std::size_t kMaxSubnegotiation = 512;
// Answers to the peer about one option, on each side, for the whole call.
// Real clients settle an option in one or two exchanges; a peer that keeps
// toggling one (DO ECHO, DONT ECHO, ...) is answered no further, so the
// replies it can make us owe stay under a few hundred bytes.
inline constexpr int kMaxAnswersPerOption = 8;
// Negotiation left unanswered (a state we are already in, an option
// refused before, one past its answers) beyond this many commands: no
// client does that, it is a flood, and the caller counts as gone. DO
// TIMING-MARK is no such repeat: it asks for an answer every time.
inline constexpr int kMaxUnansweredNegotiation = 1024;

class TelnetFilter final {
 public:
  TelnetFilter() = default;

  // What the door sends at connect so the caller's client goes to character
  // mode: IAC WILL ECHO, IAC WILL SGA, IAC DO SGA. The options count as
  // asked for, so the client's agreement is not answered again.
  std::string Greeting();

  // Appends the caller's data in `bytes` to *data (commands removed, IAC IAC
  // as one 0xFF, CR NUL and CR LF as one CR) and to *reply what the peer
  // must be told (each refusal of an option at most once, at most
  // kMaxAnswersPerOption answers per option and side; DO TIMING-MARK is
  // answered WILL every time, as RFC 860 has it).
  void Receive(std::string_view bytes, std::string* data, std::string* reply);

  // The peer has sent more than kMaxUnansweredNegotiation commands that
  // needed no answer or got none: a flood, not a telnet client. Sticky.
  bool flooded() const { return unanswered_ > kMaxUnansweredNegotiation; }

  // The peer has sent at least one IAC: it speaks telnet. Sticky.
  bool peer_spoke_telnet() const { return peer_spoke_telnet_; }

  // Appends `bytes` to *out with every 0xFF doubled.
  static void Escape(std::string_view bytes, std::string* out);

  // Negotiated state: we perform `option` / the peer performs it.
  bool local_enabled(std::uint8_t option) const {
    return local_[option] == Side::kYes;
  }
  bool remote_enabled(std::uint8_t option) const {
    return remote_[option] == Side::kYes;
  }

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  enum class Side : std::uint8_t { kNo, kYes, kWantYes };

  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string* reply);
  void DataByte(std::uint8_t c, std::string* data);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::size_t sub_length_ = 0;
  EnterFold enter_;
  std::array<Side, 256> local_{};
  std::array<Side, 256> remote_{};
  std::array<bool, 256> refused_local_{};
  std::array<bool, 256> refused_remote_{};
  std::array<std::uint8_t, 256> answers_local_{};
  std::array<std::uint8_t, 256> answers_remote_{};
  int unanswered_ = 0;
  bool peer_spoke_telnet_ = false;
};

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_TELNET_FILTER_H_
