/*
 * Copies a byte stream into a new string in one pass, changing line ends, character encoding or
 * telnet commands on the way; no state is kept between calls.
 */
#include "tests/support/bbs_links.h"

#include "kit/screen/cp437.h"

namespace test_support {

std::string LfToCrLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    // A CR already in front is not looked at, so CR LF becomes CR CR LF.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
      continue;
    }
    const char32_t u = kit::Cp437ToUnicode(byte);
    // Two bytes reach U+07FF: 0x82 is U+00E9 and gives C3 A9. Line-drawing characters need three:
    // U+2500 gives E2 94 80.
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

std::string TelnetClientView(std::string_view bytes) {
  constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251,
                          kDont = 254;
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != kIac) {
      out.push_back(bytes[i]);
      continue;
    }
    // A lone IAC at the end is dropped.
    if (++i >= bytes.size()) break;
    const auto verb = static_cast<unsigned char>(bytes[i]);
    if (verb == kIac) {
      out.push_back(bytes[i]);
    } else if (verb >= kWill && verb <= kDont) {
      ++i;  // the option
    } else if (verb == kSb) {
      while (i + 1 < bytes.size() &&
             !(static_cast<unsigned char>(bytes[i]) == kIac &&
               static_cast<unsigned char>(bytes[i + 1]) == kSe)) {
        ++i;
      }
      // Leaves i on SE, which the outer loop then steps past; an unfinished subnegotiation runs to
      // the end.
      ++i;
    }
  }
  return out;
}

}  // namespace test_support
