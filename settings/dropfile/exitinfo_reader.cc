#include "settings/dropfile/exitinfo_reader.h"

#include <algorithm>

namespace kit {
namespace {

constexpr std::size_t kRa2Size = 2363;
constexpr std::size_t kMinSize = 453;  // the part all layouts share

struct Layout {
  std::size_t security;
  std::size_t screen_length;
  std::size_t time_limit;
  std::size_t elapsed;  // UserInfo.Elapsed: minutes used today
  bool ra2;
};

constexpr Layout kRa2 = {691, 723, 1293, 721, true};
constexpr Layout kQuick = {373, 389, 435, 387, false};
constexpr std::size_t kRa2Attribute2 = 676;
constexpr std::size_t kRa2DoesAvt = 2275;

const Layout& LayoutFor(std::size_t size) {
  return size == kRa2Size ? kRa2 : kQuick;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

void PutU16(std::string* b, std::size_t at, std::uint16_t v) {
  (*b)[at] = static_cast<char>(v & 0xFF);
  (*b)[at + 1] = static_cast<char>(v >> 8);
}

}  // namespace

bool ReadExitInfo(std::string_view bytes, DropFields* out, std::string* err) {
  if (bytes.size() < kMinSize) {
    *err = "EXITINFO.BBS: " + std::to_string(bytes.size()) + " bytes, " +
           std::to_string(kMinSize) + " needed";
    return false;
  }
  const Layout& l = LayoutFor(bytes.size());
  out->security = U16(bytes, l.security);
  out->screen_length = static_cast<std::uint8_t>(U16(bytes, l.screen_length));
  out->time_left = DropMinutes(U16(bytes, l.time_limit));
  if (l.ra2) {
    const bool avatar = (bytes[kRa2Attribute2] & 0x02) != 0 ||
                        bytes[kRa2DoesAvt] != 0;
    out->user_avatar = avatar ? 1 : 0;
  }
  return true;
}

std::string PatchExitInfo(std::string_view bytes, std::int16_t time_left,
                          std::uint16_t security) {
  std::string out(bytes);
  const Layout& l = LayoutFor(bytes.size());
  const int left = std::max<int>(time_left, 0);
  // The BBS recomputes time left from the minutes used today, so the
  // minutes spent in the door are charged there too: counted from the time
  // the door started with (the field clamped as it was read), not from the
  // raw word, or a TimeLimit past 32767 charges the whole day.
  const int started = DropMinutes(U16(bytes, l.time_limit));
  const int used = started - left;
  if (used > 0) {
    const int elapsed = static_cast<std::int16_t>(U16(bytes, l.elapsed));
    PutU16(&out, l.elapsed,
           static_cast<std::uint16_t>(static_cast<std::int16_t>(
               std::clamp(elapsed + used, -32768, 32767))));
  }
  PutU16(&out, l.time_limit, static_cast<std::uint16_t>(left));
  PutU16(&out, l.security, security);
  return out;
}

}  // namespace kit
