// Number readers shared by the command line and the drop-file readers, with
// the C library's atol/strtol habits: leading blanks, an optional sign, the
// digits up to the first non-digit, and 0 when there are none.
#ifndef ZBX_SETTINGS_CMDLINE_NUMBER_TEXT_H_
#define ZBX_SETTINGS_CMDLINE_NUMBER_TEXT_H_

#include <cstdint>
#include <string_view>

namespace kit {

// The characters the settings readers skip, one name per meaning: the two
// families skip different ones.
// A space or a tab: what separates a configuration keyword from its value.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// What C's isspace() gives in the "C" locale, and atol() skips: space, tab,
// LF, CR, VT and FF.
inline bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}
// 0-15 for a hexadecimal digit of either case, -1 for anything else.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal value of `text`. Overflow wraps modulo 2^32, so storing the result
// in a narrower field keeps its low bits, as a DOS atol() then a cast did.
std::int32_t LeadingDecimal(std::string_view text);

// The same reading without the wrap: a value past the 64-bit range stays at
// its end, so a caller can clamp a number that does not fit its field.
std::int64_t SaturatingDecimal(std::string_view text);

// Hexadecimal value of `text`: leading blanks, an optional sign and "0x",
// then hexadecimal digits of either case. Wraps like LeadingDecimal.
std::int32_t LeadingHex(std::string_view text);

}  // namespace kit

#endif  // ZBX_SETTINGS_CMDLINE_NUMBER_TEXT_H_
