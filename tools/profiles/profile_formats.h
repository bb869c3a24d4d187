// The two export forms of the profile store, and reading them back.
//
// Text: one block per profile, every field a quoted string (field_codec.h):
//
//   profile
//   name "Nova Reyes"
//   line 1 "`bright cyan`Pilot of the Kestrel"
//   ...
//   line 16 ""
//   line 17 "..."     only when the unseen 17th entry holds anything
//   end
//
// Blank lines and lines starting with "#" are ignored.
//
// JSON: an array of {"name": "...", "lines": [16 strings], "line17": "..."},
// "line17" only when it holds anything.
//
// Either form gives back the records it was made from byte for byte. A field
// holds 30 (name) or 48 (line) bytes; a value may fill them all (the
// field then has no terminator), and "\0" (text) or "\u0000" (JSON) ends the
// text early, with what follows kept unseen behind it.
#ifndef ZBX_TOOLS_PROFILES_PROFILE_FORMATS_H_
#define ZBX_TOOLS_PROFILES_PROFILE_FORMATS_H_

#include <cstddef>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"

namespace profiles_tool {

std::string ExportText(std::span<const prf> records);
std::string ExportJson(std::span<const prf> records);

// At most this many profiles are taken from one import.
inline constexpr std::size_t kMaxImportProfiles = 100'000;

// Reads either form from `in`: JSON when the first byte that is not blank
// is "[". The input is read as a stream and never held whole: memory goes
// with the profiles read. False, with `err` naming `source` and the line,
// on anything that does not fit the record exactly, on a line or value
// longer than any export writes, and past `max_profiles`; `out` is then
// unspecified.
[[nodiscard]] bool ParseImport(std::istream& in, std::string_view source,
                               std::size_t max_profiles, std::vector<prf>* out,
                               std::string* err);
// The same over text in memory (tests), with kMaxImportProfiles.
[[nodiscard]] bool ParseImport(std::string_view text, std::string_view source,
                               std::vector<prf>* out, std::string* err);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_PROFILE_FORMATS_H_
