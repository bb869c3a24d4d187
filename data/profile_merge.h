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

#include <cstddef>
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

// The run's edits: entries of `table` that differ from the record at the
// same place in `seen` (the file's whole records as this run last read or
// wrote them), and every entry past the end of `seen`, in table order.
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
// the edited profile. Nothing else in `file` changes.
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

// Stores `records`: the n-th record of a name (exact stored name) replaces
// the n-th record of that name in the file, as a door's edit does; the rest
// are appended in order. Into an empty file this gives `records` byte for
// byte.
void Import(std::span<const prf> records, std::string* file, int* replaced,
            int* appended);

}  // namespace profile_merge

#endif  // ZBX_DATA_PROFILE_MERGE_H_
