/*
 * Moves text in and out of fixed-size char fields and does ASCII-only case work and filtering on
 * byte strings. Both setters silently cut what does not fit and zero the rest of the field; Get
 * reads either form back, stopping at the first zero or at the field's end.
 */
#include "fixed_text.h"

#include <algorithm>
#include <cstring>

namespace fixed_text {

std::string_view Get(std::span<const char> field) {
  const auto end = std::find(field.begin(), field.end(), '\0');
  return std::string_view(field.data(),
                          static_cast<std::size_t>(end - field.begin()));
}

void SetTerminated(std::span<char> field, std::string_view text) {
  if (field.empty()) return;
  // One byte is held back for the terminator: "ABCDE" in a 4-byte field becomes "ABC" and a zero.
  const std::size_t n = std::min(text.size(), field.size() - 1);
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}

void SetFull(std::span<char> field, std::string_view text) {
  const std::size_t n = std::min(text.size(), field.size());
  std::memcpy(field.data(), text.data(), n);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
}

static char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string Showable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // As a signed char, a byte above 0x7F would be negative and be dropped as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x9B) continue;
    out.push_back(c);
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace fixed_text
