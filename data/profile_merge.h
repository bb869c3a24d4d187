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

// Applies `edits` (taken from `table`) to `file`, the file's bytes as they
// are now: drops a trailing piece shorter than one record, overwrites the
// record each changed profile names, and appends the added ones and those
// whose record is gone. Nothing else in `file` changes.
void ApplyEdits(std::span<const prf> table, const std::vector<Edit>& edits,
                std::string* file);

}  // namespace profile_merge

#endif  // ZBX_DATA_PROFILE_MERGE_H_
