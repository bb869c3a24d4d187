// Merging one run's profile edits into profile.lst as another node may have
// left it. Pure functions over the table and file bytes, so every case is
// tested without files or locks.
//
// A stored profile is identified by its full stored name and by how many
// earlier records carry exactly that name: the store only ever appends, so
// "the n-th record named X" keeps naming the same profile while other
// nodes add theirs. Names differing only in case are different profiles.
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
// edited entry from one left alone. A run keeps this instead of a copy of
// the file, so a save needs the table and one copy of the file only.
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

// Applies `edits` (taken from `table`) to `file`, the file's bytes as they
// are now: drops a trailing piece shorter than one record, overwrites the
// record each changed profile names, and appends the added ones and those
// whose record is gone. Nothing else in `file` changes.
void ApplyEdits(std::span<const prf> table, const std::vector<Edit>& edits,
                std::string* file);

}  // namespace profile_merge

#endif  // ZBX_DATA_PROFILE_MERGE_H_
