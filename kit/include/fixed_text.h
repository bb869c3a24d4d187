// Fixed-width text fields: a byte array whose text ends at the first NUL or
// at the field's end when it holds none. Every record field and every string
// field of od_control goes through these helpers, so text never runs into the
// next field.
#ifndef ZBX_KIT_INCLUDE_FIXED_TEXT_H_
#define ZBX_KIT_INCLUDE_FIXED_TEXT_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace fixed_text {

// The text of a field: up to the first NUL, or the whole field.
std::string_view Get(std::span<const char> field);
inline std::string_view Get(const char* field, std::size_t width) {
  return Get(std::span<const char>(field, width));
}

// Stores `text` in a field that keeps a terminator: at most width-1 bytes,
// the rest zero-filled.
void SetTerminated(std::span<char> field, std::string_view text);

// Stores `text` in a field that may be filled to its last byte without a
// terminator: at most width bytes, the rest zero-filled.
void SetFull(std::span<char> field, std::string_view text);

// Letters A-Z and a-z compare without regard to case; every other byte,
// 128-255 included, must be equal. Neither text is trimmed.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// Stored text as it may be shown to a caller: without the bytes a terminal
// takes as commands rather than characters, which a file written by
// another program can hold. C0 controls (ESC above all, but also CR, LF,
// BS and the AVATAR codes) and 0x9B (CSI on an 8-bit terminal) are left
// out; every printable CP437 character and the colour markup stay.
std::string Showable(std::string_view text);

// Upper-cases A-Z only.
std::string AsciiUpper(std::string_view text);

}  // namespace fixed_text

// Copies into a char array field of od_control or a record, keeping the
// terminator: fixed_text::Assign(od_control.user_name, "Bob").
namespace fixed_text {
template <std::size_t N>
void Assign(char (&field)[N], std::string_view text) {
  SetTerminated(std::span<char>(field, N), text);
}
template <std::size_t N>
std::string_view View(const char (&field)[N]) {
  return Get(std::span<const char>(field, N));
}
}  // namespace fixed_text

#endif  // ZBX_KIT_INCLUDE_FIXED_TEXT_H_
