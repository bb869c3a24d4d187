// Profile fields as text a sysop can read and edit: the field's bytes up to
// its last non-zero byte, CP437 characters (128-255 included) as their
// Unicode glyphs in UTF-8, and escapes for everything a text file or a
// terminal would not carry safely. Decoding is the exact inverse, so a
// field exported and imported comes back byte for byte, bytes behind its
// terminator included.
#ifndef ZBX_TOOLS_PROFILES_FIELD_CODEC_H_
#define ZBX_TOOLS_PROFILES_FIELD_CODEC_H_

#include <string>
#include <string_view>

namespace profiles_tool {

enum class Quoting {
  kText,  // \\ \" \0 (NUL) \xHH for other control bytes
  kJson,  // \\ \" \u0000-\u001f, \u007f
};

// The bytes of a field that matter for an exact copy: trailing NULs dropped.
std::string_view Significant(std::string_view field);

// Appends `bytes` (a field's significant bytes), escaped for `quoting`,
// without the surrounding quotes.
void AppendQuoted(std::string_view bytes, Quoting quoting, std::string* out);

// The byte a decoded character stands for: ASCII as itself, anything else
// as the CP437 byte whose glyph it is. False, with `err`, for a character
// that CP437 has no byte for.
[[nodiscard]] bool CharToByte(char32_t c, std::string* bytes, std::string* err);

// Reads one UTF-8 character at `*pos` of `text`, advancing `*pos`. False on
// malformed UTF-8.
[[nodiscard]] bool NextUtf8(std::string_view text, std::size_t* pos,
                            char32_t* c);

// Appends `c` in UTF-8.
void AppendUtf8(char32_t c, std::string* out);

// For a terminal: the text of a field (up to its terminator) with CP437
// glyphs in UTF-8 and control bytes shown as \xHH, so printing it can never
// move the cursor or change the terminal's state.
std::string Printable(std::string_view text);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_FIELD_CODEC_H_
