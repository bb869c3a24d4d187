// Reading the JSON export form back (profile_formats.h has the form):
// nlohmann::json's SAX parser over a stream, so the input is never held
// whole and no document tree is built; each profile becomes a record as
// soon as its object closes.
#ifndef ZBX_TOOLS_PROFILES_JSON_IMPORT_H_
#define ZBX_TOOLS_PROFILES_JSON_IMPORT_H_

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"

namespace profiles_tool {

// Parses the JSON form from `in` into `out` (appended). `first_line`: the
// line `in` starts on, for messages. False, with `err` naming `source` and
// the line, on anything that does not fit the records exactly, on a value
// longer than any field could be, and past `max_profiles` profiles.
[[nodiscard]] bool ParseJsonImport(std::istream& in, std::string_view source,
                                   int first_line, std::size_t max_profiles,
                                   std::vector<prf>* out, std::string* err);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_JSON_IMPORT_H_
