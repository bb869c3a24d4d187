// The value forms of configuration and custom drop-file lines: numbers,
// hexadecimal numbers, times, colour descriptions and yes/no answers. Each
// reads what it can and never fails: text without the expected characters
// reads as 0 or "no".
#ifndef ZBX_SETTINGS_CONFIG_VALUE_FORMS_H_
#define ZBX_SETTINGS_CONFIG_VALUE_FORMS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "od_kit.h"
#include "settings/cmdline/number_text.h"  // IsBlank, HexDigit

namespace kit {

// Skips everything before the first decimal digit and reads the run of
// digits there ("COM2" gives 2, "-5" gives 5, "" gives 0). The value wraps
// modulo 2^32; callers keep the low bits that fit their field.
std::uint32_t ParseNumber(std::string_view text);

// Skips everything that is not 0-9, A-F or a-f, then reads the hexadecimal
// digits that follow ("3F8", "$3F8" and "h3f8" give 0x3F8; none gives 0).
std::uint32_t ParseHex(std::string_view text);

// Up to three numbers separated by one ":", "." or "," each (and ";" when
// `semicolon_separates`), after leading blanks. Reading stops at the first
// character after a number (and its separator) that is not a digit.
struct TimeValue {
  int count = 0;                       // numbers read, 0-3
  std::uint32_t parts[3] = {0, 0, 0};  // hours, minutes, seconds
  std::size_t end = 0;                 // where reading stopped in the text

  // Hours * 60 + minutes; no range check.
  std::uint32_t Minutes() const { return parts[0] * 60 + parts[1]; }
};
TimeValue ParseTime(std::string_view text, bool semicolon_separates = false);

// A colour phrase (kit/platform/color_phrase.h) with its words looked up in
// od_color_names (entries already upper case), without regard to case:
// "" gives 0x07 and "FLASHING BRIGHT YELLOW ON RED" gives 0xCE.
std::uint8_t ParseColour(std::string_view text, const OdControl& control);

// True when the first character after leading blanks is one of 1GTYgty.
bool ParseYesNo(std::string_view text);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_VALUE_FORMS_H_
