#include "kit/output/probe_reply.h"

#include <array>

namespace kit {
namespace {

constexpr char kEsc = '\x1b';

// "CTerm" in decimal.
constexpr std::array<int, 5> kCtermId = {67, 84, 101, 114, 109};

}  // namespace

std::string ProbeRequest(bool charset, bool device) {
  std::string bytes;
  if (charset) bytes += "\r\xC3\xA9";  // to column 1, U+00E9 in UTF-8
  if (device) bytes += "\x1b[c";         // DA, ECMA-48 8.3.24
  bytes += "\x1b[6n";                     // DSR 6, ECMA-48 8.3.35
  return bytes;
}

void ProbeReader::Key(std::string_view bytes, std::string* keys) {
  const std::size_t room = max_keys_ - keys_;
  const std::size_t n = bytes.size() < room ? bytes.size() : room;
  keys->append(bytes.substr(0, n));
  keys_ += n;
}

void ProbeReader::Feed(std::string_view bytes, std::string* keys) {
  std::size_t plain = 0;  // start of the bytes that are keys
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (held_.empty()) {
      if (c != kEsc) continue;
      Key(bytes.substr(plain, i - plain), keys);
      held_ += c;
      plain = i + 1;
      continue;
    }
    plain = i + 1;
    if (c == kEsc) {  // a lone ESC was a key
      Key(held_, keys);
      held_.assign(1, c);
      continue;
    }
    held_ += c;
    const bool csi = held_[1] == '[';
    const bool param = (c >= '0' && c <= '9') || c == ';' ||
                       (held_.size() == 3 && (c == '=' || c == '?'));
    if (!csi || held_.size() > kMaxProbeAnswer) {
      Key(held_, keys);
      held_.clear();
    } else if (held_.size() > 2 && !param) {
      Take(keys);
    }
  }
  if (held_.empty()) Key(bytes.substr(plain), keys);
}

void ProbeReader::Take(std::string* keys) {
  const char final_byte = held_.back();
  std::size_t at = 2;
  const char marker =
      held_[at] == '=' || held_[at] == '?' ? held_[at++] : '\0';
  std::array<int, 8> fields{};
  std::array<bool, 8> digits{};
  std::size_t count = 1;
  for (; at + 1 < held_.size(); ++at) {
    const char c = held_[at];
    if (c == ';') {
      if (count == fields.size()) break;
      ++count;
    } else if (fields[count - 1] < 10000) {
      fields[count - 1] = fields[count - 1] * 10 + (c - '0');
      digits[count - 1] = true;
    }
  }
  if (final_byte == 'R' && marker == 0 && count == 2 && digits[0] &&
      digits[1]) {
    if (cpr_ == ProbeReply::kNone) {
      cpr_ = fields[1] == 2 ? ProbeReply::kUtf8 : ProbeReply::kCp437;
    }
  } else if (final_byte == 'c' && da_ == DeviceAnswer::kNone) {
    bool cterm = marker == '=' && count >= kCtermId.size();
    for (std::size_t k = 0; cterm && k < kCtermId.size(); ++k) {
      cterm = fields[k] == kCtermId[k];
    }
    // A VT100-class answer (tmux, GNU screen, the Linux console: ?1;2 or
    // ?6) comes from terminals without REP, or with REP for ASCII only.
    const bool vt220_up = marker == '?' && digits[0] && fields[0] >= 62;
    da_ = cterm      ? DeviceAnswer::kCterm
          : vt220_up ? DeviceAnswer::kXterm
                     : DeviceAnswer::kOther;
  } else {
    Key(held_, keys);  // an arrow or another key's sequence
  }
  held_.clear();
}

void ProbeReader::Finish(std::string* keys) {
  Key(held_, keys);
  held_.clear();
}

}  // namespace kit
