/*
 * Turns imported text into record bytes and copies them into a record's fixed-width fields. Widths
 * are measured after decoding: 48 "é" arrive as 96 bytes of UTF-8, become 48 bytes of 0x82 and fit
 * a line.
 */
#include "tools/profiles/import_fields.h"

#include <span>

#include "fixed_text.h"
#include "tools/profiles/field_codec.h"

namespace profiles_tool {
namespace {

using profile_record::kLineWidth;
using profile_record::kNameWidth;

bool StoreField(const std::string& bytes, char* field, int width,
                const std::string& what, std::string* err) {
  // Exactly `width` bytes pass, with no terminator; a longer value leaves the field untouched.
  if (bytes.size() > static_cast<std::size_t>(width)) {
    *err = what + " is " + std::to_string(bytes.size()) +
           " bytes; it holds at most " + std::to_string(width) +
           (width == kLineWidth ? " (the door's editor writes 47 and a NUL)"
                                : "");
    return false;
  }
  fixed_text::SetFull(std::span<char>(field, static_cast<std::size_t>(width)),
                      bytes);
  return true;
}

}  // namespace

bool StoreName(const std::string& bytes, prf* record, std::string* err) {
  if (!StoreField(bytes, record->player_name, kNameWidth, "the name", err)) {
    return false;
  }
  // Tested on the stored field, so an empty value and one that begins with a NUL both fail, after
  // the old name is overwritten.
  if (record->player_name[0] == '\0') {
    *err = "the profile has no name; give its owner's game name";
    return false;
  }
  return true;
}

bool StoreLine(const std::string& bytes, int index, const std::string& what,
               prf* record, std::string* err) {
  return StoreField(bytes, record->data[index].line, kLineWidth, what, err);
}

// Appends, so `bytes` should come in empty; on failure it keeps what was decoded before the bad
// character.
bool DecodeJsonValue(std::string_view utf8, std::string* bytes,
                     std::string* err) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, &pos, &c)) {
      *err = "not UTF-8 text";
      return false;
    }
    if (c < 32 || c == 127) {
      bytes->push_back(static_cast<char>(c));
    } else if (!CharToByte(c, bytes, err)) {
      return false;
    }
  }
  return true;
}

}  // namespace profiles_tool
