// Loading and saving profile.lst, with every outcome a value. The store's
// read_file and write_file wrap these and turn failures into the caller's
// messages; tests drive them directly with a clock of their own.
#ifndef ZBX_DATA_PROFILE_IO_H_
#define ZBX_DATA_PROFILE_IO_H_

#include <functional>
#include <string>
#include <vector>

#include "data/profile_merge.h"
#include "data/profile_record.h"
#include "od_platform.h"

namespace profile_io {

// How long a load or save waits for a file another node holds.
inline constexpr int kWaitSeconds = 10;

enum class LoadStatus {
  kLoaded,       // every whole record of the file is in the table
  kCreated,      // the file was missing and is now an empty one
  kCannotCreate, // the file is missing and cannot be made: nothing to lose
  kBusy,         // held by another node past the wait: the file is unknown
  kUnreadable,   // exists but cannot be opened or read: the file is unknown
};

// True when the table holds everything the file held, so edits may be saved.
bool TableIsComplete(LoadStatus status);

// Loads `file_name` (current directory) into `table`: its whole records in
// file order, then one zero-filled spare slot; only the spare slot when the
// load fails. `seen` gets the summary of the whole records, the base that
// the next save tells this run's edits from. A missing file is created
// without waiting; a held one is waited for, and one found replaced while
// it is read (another machine's save) is read again, within the same wait.
// Calls od_kernel() after each record. Holds at most the table and one copy
// of the file. Throws std::bad_alloc when the table does not fit in memory.
[[nodiscard]] LoadStatus Load(const char* file_name, od_platform::Clock& clock,
                              std::vector<prf>* table,
                              profile_merge::Seen* seen);

// Saves the edits among the first `*count` entries of `table` (against
// `seen`) into `file_name`: takes the exclusive lock (waiting), re-reads
// the file (again when it turns out replaced), merges (profile_merge.h) and
// replaces it atomically, or in place where the directory will not take a
// new file. A missing file is created first. Ok: the table becomes the
// merged file plus a spare slot, `*count` its profiles and `seen` its
// summary; `in_place` (when given) says why the file was written over the
// old one, not atomically, and stays ok after an atomic replace. kBusy:
// held by another node past the wait. Any other failure: it could not be
// created, read or replaced, and the message says why. On failure table,
// count and seen are left as they were and the file is untouched. Holds at
// most the table and one copy of the file (plus the summaries). `others`,
// when given, gets how many profiles others changed in the file since
// `seen` (CountChangesSince) on success.
// REQUIRES: 0 <= *count <= table->size().
od_platform::Status Save(const char* file_name, od_platform::Clock& clock,
                         std::vector<prf>* table, int* count,
                         profile_merge::Seen* seen, int* others = nullptr,
                         od_platform::Status* in_place = nullptr);

// A change to the stored profiles that is not one run's table (the sysop's
// tool): `change` gets the file's whole bytes as they are under the lock and
// edits them in place, or returns false with `err` to leave the file alone.
using FileChange = std::function<bool(std::string* file, std::string* err)>;

// Applies `change` to `file_name` through the same steps as Save: the
// exclusive lock (waiting), a fresh read (again when found replaced), and
// an atomic replace, or one in place (`in_place` says why) where the
// directory will not take a new file. A missing file is created first.
// kFailed with `change`'s `err` as its message when `change` refuses; kBusy
// when held past the wait; other failures when the file cannot be read or
// replaced. Nothing in the file changes unless the result is ok.
od_platform::Status Change(const char* file_name, od_platform::Clock& clock,
                           const FileChange& change,
                           od_platform::Status* in_place = nullptr);

}  // namespace profile_io

#endif  // ZBX_DATA_PROFILE_IO_H_
