#include "kit/transport/telnet_filter.h"

#include "kit/platform/trace.h"

namespace kit {
namespace {

using telnet::kBinary;
using telnet::kDo;
using telnet::kDont;
using telnet::kEcho;
using telnet::kIac;
using telnet::kSb;
using telnet::kSe;
using telnet::kSga;
using telnet::kTimingMark;
using telnet::kWill;
using telnet::kWont;

// We echo and suppress go-ahead; binary mode is fine either way. The peer
// may suppress go-ahead and send binary; its echo or window size we refuse.
bool WeWill(std::uint8_t option) {
  return option == kBinary || option == kEcho || option == kSga;
}
bool WeAccept(std::uint8_t option) {
  return option == kBinary || option == kSga;
}

void Command(std::uint8_t verb, std::uint8_t option, std::string* out) {
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(verb));
  out->push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetFilter::Greeting() {
  std::string out;
  for (std::uint8_t option : {kEcho, kSga}) {
    if (local_[option] == Side::kNo) {
      local_[option] = Side::kWantYes;
      Command(kWill, option, &out);
    }
  }
  if (remote_[kSga] == Side::kNo) {
    remote_[kSga] = Side::kWantYes;
    Command(kDo, kSga, &out);
  }
  return out;
}

void TelnetFilter::Escape(std::string_view bytes, std::string* out) {
  for (char c : bytes) {
    out->push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) out->push_back(c);
  }
}

void TelnetFilter::DataByte(std::uint8_t c, std::string* data) {
  if (enter_.Keep(static_cast<char>(c))) data->push_back(static_cast<char>(c));
}

// RFC 1143 without the queue bits: a request for a state we are in is not
// answered, an agreement to what we asked for is not answered, and a
// refusal of an option we do not support is sent once. An option that has
// had its answers is left as it is, whatever the peer asks.
void TelnetFilter::Negotiate(std::uint8_t verb, std::uint8_t option,
                             std::string* reply) {
  // RFC 860: each DO TIMING-MARK is a fresh question ("have you seen all
  // I sent?"), not a state; keepalives send it for the whole call.
  if (option == kTimingMark) {
    if (verb == kDo) Command(kWill, kTimingMark, reply);
    return;
  }
  ZBX_TRACE("peer sends %s %u",
            verb == kDo     ? "DO"
            : verb == kDont ? "DONT"
            : verb == kWill ? "WILL"
                            : "WONT",
            static_cast<unsigned>(option));
  const bool about_us = verb == kDo || verb == kDont;
  Side& side = about_us ? local_[option] : remote_[option];
  std::uint8_t& answers =
      about_us ? answers_local_[option] : answers_remote_[option];
  const auto answer = [&](std::uint8_t answer_verb) {
    if (answers >= kMaxAnswersPerOption) return false;
    ++answers;
    Command(answer_verb, option, reply);
    return true;
  };
  const bool wants_on = verb == kDo || verb == kWill;
  if (wants_on) {
    if (side == Side::kYes) {
      ++unanswered_;
      return;
    }
    if (side == Side::kWantYes) {
      side = Side::kYes;
      return;
    }
    if (about_us ? WeWill(option) : WeAccept(option)) {
      if (answer(about_us ? kWill : kDo)) {
        side = Side::kYes;
      } else {
        ++unanswered_;
      }
      return;
    }
    bool& refused = about_us ? refused_local_[option] : refused_remote_[option];
    if (refused || !answer(about_us ? kWont : kDont)) ++unanswered_;
    refused = true;
    return;
  }
  // DONT / WONT: always agreed to; acknowledged only if it was on.
  if (side != Side::kYes) {
    if (side == Side::kNo) ++unanswered_;
    side = Side::kNo;
    return;
  }
  if (answer(about_us ? kWont : kDont)) {
    side = Side::kNo;
  } else {
    ++unanswered_;
  }
}

void TelnetFilter::Receive(std::string_view bytes, std::string* data,
                           std::string* reply) {
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (state_) {
      case State::kData:
        if (c == kIac) {
          state_ = State::kIac;
          peer_spoke_telnet_ = true;
        } else {
          DataByte(c, data);
        }
        break;
      case State::kIac:
        if (c == kIac) {
          DataByte(c, data);
          state_ = State::kData;
        } else if (c >= kWill && c <= kDont) {
          verb_ = c;
          state_ = State::kOption;
        } else if (c == kSb) {
          sub_length_ = 0;
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // NOP, GA, AYT, IP, ...: nothing to do
        }
        break;
      case State::kOption:
        Negotiate(verb_, c, reply);
        state_ = State::kData;
        break;
      case State::kSub:
        if (c == kIac) {
          state_ = State::kSubIac;
        } else if (++sub_length_ > kMaxSubnegotiation) {
          state_ = State::kData;
        }
        break;
      case State::kSubIac:
        // IAC SE ends it; IAC IAC is a 0xFF inside it.
        if (c == kSe || ++sub_length_ > kMaxSubnegotiation) {
          state_ = State::kData;
        } else {
          state_ = State::kSub;
        }
        break;
    }
  }
}

}  // namespace kit
