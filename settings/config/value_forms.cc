/*
 * Turns the text of configuration and custom drop-file lines into numbers, times, colour
 * attributes and yes/no answers. Each parser walks a position forward through a view of the text
 * and stops at the first character it cannot use, so no input is an error. The decimal digit loop
 * is shared by the plain number and the time forms, while colours go through a shared phrase
 * parser that gets only a word look-up from here.
 */
#include "settings/config/value_forms.h"

#include <algorithm>
#include <string>

#include "fixed_text.h"
#include "kit/platform/color_phrase.h"
#include "settings/config/config_keywords.h"

namespace kit {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits from `*pos` on; the position ends after them.
std::uint32_t ReadDigits(std::string_view text, std::size_t* pos) {
  std::uint32_t value = 0;
  // Stops at the end of the text or at the first other character, so "45x" gives 45 and leaves the
  // position on the "x".
  while (*pos < text.size() && IsDigit(text[*pos])) {
    value = value * 10 + static_cast<std::uint32_t>(text[*pos] - '0');
    ++*pos;
  }
  return value;
}

}  // namespace

std::uint32_t ParseNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && !IsDigit(text[pos])) ++pos;
  return ReadDigits(text, &pos);
}

std::uint32_t ParseHex(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && HexDigit(text[pos]) < 0) ++pos;
  std::uint32_t value = 0;
  // Only the first run of hex digits counts: in "3F8 2E8" the blank ends the loop and the result
  // is 0x3F8.
  for (; pos < text.size() && HexDigit(text[pos]) >= 0; ++pos) {
    value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[pos]));
  }
  return value;
}

TimeValue ParseTime(std::string_view text, bool semicolon_separates) {
  TimeValue time;
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  // A number without a separator after it ends the loop, because the character left there is no
  // digit. "8:30 pm" gives parts 8 and 30, count 2 and end 4, the blank.
  while (time.count < 3 && pos < text.size() && IsDigit(text[pos])) {
    time.parts[time.count++] = ReadDigits(text, &pos);
    if (pos < text.size()) {
      const char c = text[pos];
      if (c == ':' || c == '.' || c == ',' || (semicolon_separates && c == ';')) {
        ++pos;
      }
    }
  }
  time.end = pos;
  return time;
}

std::uint8_t ParseColour(std::string_view text, const OdControl& control) {
  // Words longer than this cannot be colour words; the cut only bounds the
  // comparison.
  static constexpr std::size_t kMaxWord = 39;
  const auto look_up = [&control](std::string_view word) {
    const std::string upper =
        fixed_text::AsciiUpper(word.substr(0, std::min(word.size(), kMaxWord)));
    for (int i = 0; i < kColourNameCount; ++i) {
      // Only the word is upper-cased, not the table entry, so an entry containing lower-case
      // letters would never match.
      if (upper != fixed_text::View(control.od_color_names[i])) continue;
      if (i == kColourBright) return ColorWord{ColorWord::Kind::kBright, 0};
      if (i == kColourFlashing) return ColorWord{ColorWord::Kind::kFlashing, 0};
      // The table index serves as the colour number except for brown and grey, which are mapped to
      // 6 and 7. Reordering the names therefore changes the colours.
      const int colour = i == kColourBrown ? 6 : i == kColourGrey ? 7 : i;
      return ColorWord{ColorWord::Kind::kColor,
                       static_cast<std::uint8_t>(colour)};
    }
    return ColorWord{};
  };
  return ParseColorPhrase(text, look_up);
}

bool ParseYesNo(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos == text.size()) return false;
  switch (text[pos]) {
    case '1': case 'G': case 'T': case 'Y': case 'g': case 't': case 'y':
      return true;
    default:
      return false;
  }
}

}  // namespace kit
