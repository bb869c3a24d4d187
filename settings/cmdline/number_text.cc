/*
 * Turns the leading number in a text into an integer, ignoring whatever follows the digits. Each
 * reader strips blanks and one sign from its own copy of the view, then builds the value digit by
 * digit. LeadingDecimal and LeadingHex count in unsigned 32 bits and let Signed put the sign back,
 * while SaturatingDecimal stops at the 64-bit end.
 */
#include "settings/cmdline/number_text.h"

#include <cstdint>

namespace kit {
namespace {

// Skips blanks and a sign; returns whether the value is negative.
bool SkipBlanksAndSign(std::string_view* text) {
  while (!text->empty() && IsCSpace(text->front())) text->remove_prefix(1);
  bool negative = false;
  if (!text->empty() && (text->front() == '-' || text->front() == '+')) {
    negative = text->front() == '-';
    text->remove_prefix(1);
  }
  return negative;
}

// Unsigned arithmetic wraps, where signed overflow would be undefined: a magnitude of 4294967295
// comes back as -1.
std::int32_t Signed(std::uint32_t magnitude, bool negative) {
  const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::int32_t LeadingDecimal(std::string_view text) {
  const bool negative = SkipBlanksAndSign(&text);
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return Signed(value, negative);
}

std::int64_t SaturatingDecimal(std::string_view text) {
  const bool negative = SkipBlanksAndSign(&text);
  constexpr std::int64_t kMost = INT64_MAX / 10;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before multiplying, so the product cannot overflow. A negative number ends at
    // -INT64_MAX, which keeps the final negation in range.
    if (value > kMost || (value == kMost && digit > INT64_MAX % 10)) {
      value = INT64_MAX;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::int32_t LeadingHex(std::string_view text) {
  const bool negative = SkipBlanksAndSign(&text);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      HexDigit(text[2]) >= 0) {
    text.remove_prefix(2);
  }
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) break;
    value = value * 16u + static_cast<std::uint32_t>(digit);
  }
  return Signed(value, negative);
}

}  // namespace kit
