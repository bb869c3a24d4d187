// Merging one run's profile edits into profile.lst as another node may have
// left it, and the sysop's edits of the store (removing and renaming
// profiles, importing a set of them). Pure functions over the table and file
// bytes, so every case is tested without files or locks.
//
// A stored profile is identified by its full stored name and by how many
// earlier records carry exactly that name: doors only ever append, and never
// change a stored record's name, so "the n-th record named X" keeps naming
// the same profile while other nodes add theirs. Names differing only in
// case are different profiles.
//
// The sysop's removals and renames break that: records move up or change
// their name. A save notices when the file no longer starts with the names
// it loaded, in the order it loaded them, or holds a record it loaded at
// another place, and then trusts only what it can prove: it replaces a
// record only where the record still holds exactly the bytes this run
// loaded, and appends every other edit. So a save never overwrites a
// profile that moved into the place of the one it edited.
#ifndef ZBX_DATA_PROFILE_MERGE_H_
#define ZBX_DATA_PROFILE_MERGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"

namespace profile_merge {

struct Edit {
  std::size_t table_index;  // the edited entry of the run's table
  bool added;               // made by this run: appended, never matched
  std::string name;         // changed only: the stored name as loaded
  int occurrence;           // changed only: 0 = first record of that name
};

// What a run remembers of one record of the file as it last read or wrote
// it: the stored name, and a fingerprint of the whole record that tells an
// edited entry from one left alone, and a record "byte for byte as seen"
// from any other. A run keeps this instead of a copy of the file, so a
// save needs the table and one copy of the file only. Two different
// records share a fingerprint with a chance of one in 2^64.
struct SeenRecord {
  std::array<char, profile_record::kNameWidth> name;
  std::uint64_t fingerprint;
  bool operator==(const SeenRecord&) const = default;
};
using Seen = std::vector<SeenRecord>;

// The summary of the whole records of `file` (a trailing piece is not one).
Seen Summarize(std::string_view file);

// The run's edits: entries of `table` that differ from the record at the
// same place in `seen` (the file's whole records as this run last read or
// wrote them), and every entry past the end of `seen`, in table order.
std::vector<Edit> FindEdits(std::span<const prf> table, const Seen& seen);
// The same against the file's bytes.
std::vector<Edit> FindEdits(std::span<const prf> table, std::string_view seen);

// Applies `edits` (taken from `table`, found against `seen`) to `file`, the
// file's bytes as they are now: drops a trailing piece shorter than one
// record, overwrites the record each changed profile names, and appends the
// added ones and those whose record is gone. When the file's records no
// longer start with seen's names, or a record seen at one place now stands
// at another (the sysop removed or renamed some), a changed profile
// overwrites only a record of its name that is byte for byte as seen, and
// is appended otherwise. Either way a record that holds bytes this run
// loaded for another place is never taken for another node's version of
// the edited profile. A profile this run added, whose name (matched as the
// door matches callers) no record had when this run loaded, goes into the
// first record of that name now there, when one appeared meanwhile (a
// rename or import into the caller's name, or the same caller's save on
// another node), so the caller never has two. Nothing else in `file`
// changes.
void ApplyEdits(std::span<const prf> table, const std::vector<Edit>& edits,
                const Seen& seen, std::string* file);
// The same with seen as the file's bytes.
void ApplyEdits(std::span<const prf> table, const std::vector<Edit>& edits,
                std::string_view seen, std::string* file);

// --- The sysop's edits, each applied to the file as it is now, under the
// save's lock. Names are matched as the door matches a caller to a
// profile: the stored text, A-Z without regard to case. Each drops a
// trailing piece shorter than a record first. On failure `file` is left as
// it was and `err` says what to do.

// Removes every record whose name matches `name`; returns how many (0 is
// an error).
[[nodiscard]] bool RemoveByName(std::string_view name, std::string* file,
                                int* removed, std::string* err);

// Removes the record at `index` (0-based), which must still be named
// `name`: the sysop chose it from a listing that may be out of date.
[[nodiscard]] bool RemoveAt(std::size_t index, std::string_view name,
                            std::string* file, std::string* err);

// Gives every record named `old_name` the name `new_name` (1 to 30 bytes,
// no control bytes; the rest of the field zero-filled). Refused when
// another profile already bears `new_name`: the door would show both as
// the caller's.
[[nodiscard]] bool Rename(std::string_view old_name, std::string_view new_name,
                          std::string* file, int* renamed, std::string* err);

// What storing `records` into `file` (its bytes now) does: `target[i]` is
// the record that records[i] replaces, -1 when it is added at the end. A
// record replaces the first stored one whose name matches it as the door
// matches a caller (A-Z without regard to case). Refused, with `err`, when
// two of `records` match each other that way: the door would show only
// the first. Holds a key per stored record.
struct ImportPlan {
  std::vector<std::ptrdiff_t> target;
  int replaced = 0;
  int appended = 0;
};
[[nodiscard]] bool PlanImport(std::span<const prf> records,
                              std::string_view file, ImportPlan* plan,
                              std::string* err);

// Carries out `plan` (made by PlanImport over these `records` and this
// `file`): replaced records are overwritten in place, added ones appended
// in order, after a trailing piece is dropped. Into an empty file this
// gives `records` byte for byte.
void ApplyImport(std::span<const prf> records, const ImportPlan& plan,
                 std::string* file);

}  // namespace profile_merge

#endif  // ZBX_DATA_PROFILE_MERGE_H_
