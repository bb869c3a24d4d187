/*
 * Turns stored CP437 bytes into UTF-8 text and back. On the way out, Significant trims a field and
 * AppendQuoted writes each remaining byte as itself, an escape or a glyph; Printable does much the
 * same for a terminal. On the way in, the caller resolves escapes itself and takes other
 * characters through NextUtf8 and then CharToByte. The functions keep no state between calls and
 * append to what the output string already holds.
 */
#include "tools/profiles/field_codec.h"

#include <cstdint>
#include <cstdio>

#include "kit/screen/cp437.h"

namespace profiles_tool {
namespace {

bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

// Works from the highest digit down: 0x1B gives "1b" with two digits and "001b" with four.
void AppendHex(const char* prefix, unsigned char byte, int digits,
               std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->append(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out->push_back(kHex[(byte >> shift) & 0x0F]);
  }
}

}  // namespace

std::string_view Significant(std::string_view field) {
  // Only NULs at the end go. "a\0z" keeps its three bytes, and an all-zero field becomes empty.
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == '\0') --end;
  return field.substr(0, end);
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The position must lie inside the text. On failure neither it nor the character changes, as both
// are set only after the whole sequence has passed.
bool NextUtf8(std::string_view text, std::size_t* pos, char32_t* c) {
  const auto lead = static_cast<unsigned char>(text[*pos]);
  int extra = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
  } else {
    return false;
  }
  // Has to come before the loop, which would otherwise read past the end when a sequence is cut
  // short.
  if (*pos + 1 + static_cast<std::size_t>(extra) > text.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[*pos + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  *pos += 1 + static_cast<std::size_t>(extra);
  *c = value;
  return true;
}

void AppendQuoted(std::string_view bytes, Quoting quoting, std::string* out) {
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '"') {
      out->push_back('\\');
      out->push_back(ch);
    } else if (IsControl(byte)) {
      // JSON has no \x escape, so a control byte takes the four-digit form there.
      if (quoting == Quoting::kJson) {
        AppendHex("\\u", byte, 4, out);
      } else if (byte == 0) {
        out->append("\\0");
      } else {
        AppendHex("\\x", byte, 2, out);
      }
    } else if (byte < 128) {
      out->push_back(ch);
    } else {
      AppendUtf8(kit::Cp437ToUnicode(byte), out);
    }
  }
}

bool CharToByte(char32_t c, std::string* bytes, std::string* err) {
  if (c < 128) {
    bytes->push_back(static_cast<char>(c));
    return true;
  }
  const int byte = kit::UnicodeToCp437(c);
  if (byte < 0) {
    std::string shown;
    AppendUtf8(c, &shown);
    char code[16];
    // Pads to at least four digits, so the euro sign is reported as U+20AC.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    *err = "'" + shown + "' (" + code +
           ") is no CP437 character; callers' terminals cannot show it";
    return false;
  }
  bytes->push_back(static_cast<char>(byte));
  return true;
}

// Quotes and backslashes stay as they are, so this text is for reading and cannot be decoded back.
std::string Printable(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (IsControl(byte)) {
      AppendHex("\\x", byte, 2, &out);
    } else if (byte < 128) {
      out.push_back(ch);
    } else {
      AppendUtf8(kit::Cp437ToUnicode(byte), &out);
    }
  }
  return out;
}

}  // namespace profiles_tool
