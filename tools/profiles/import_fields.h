// Filling a record from the values an import reads, with the checks both
// import forms share: a field's width, a profile's name, and JSON strings
// as CP437 bytes.
#ifndef ZBX_TOOLS_PROFILES_IMPORT_FIELDS_H_
#define ZBX_TOOLS_PROFILES_IMPORT_FIELDS_H_

#include <string>
#include <string_view>

#include "data/profile_record.h"

namespace profiles_tool {

// Stores `bytes` as the record's name, zero-filled. False, with `err`, when
// it is longer than 30 bytes or has no text (a name ends at a NUL).
[[nodiscard]] bool StoreName(const std::string& bytes, prf* record,
                             std::string* err);

// Stores `bytes` as data entry `index` (0-16), zero-filled; `what` names it
// in `err` when it is longer than 48 bytes.
[[nodiscard]] bool StoreLine(const std::string& bytes, int index,
                             const std::string& what, prf* record,
                             std::string* err);

// A decoded JSON string (UTF-8) as record bytes: U+0000-U+001F and U+007F
// as those bytes, every other character as the CP437 byte whose glyph it
// is. False, with `err`, for a character CP437 lacks.
[[nodiscard]] bool DecodeJsonValue(std::string_view utf8, std::string* bytes,
                                   std::string* err);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_IMPORT_FIELDS_H_
