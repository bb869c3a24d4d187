// The profile store: the table of every player's profile, its load from the
// shared profile.lst, the save that merges this run's edits into the file as
// other nodes left it, and the guarded open that waits for a held file.
//
// Files are named without a directory (the current directory). Nodes share
// them through open-file-description locks: a load holds a shared lock, a
// save an exclusive one, and a save replaces the file atomically (temporary
// file with the old one's mode and group, flush, rename), so a crash leaves
// the old or the new file whole. Where the directory refuses new files the
// save rewrites the file in place under its lock and logs that it was not
// atomic. A file another machine replaced under an open (a network file
// system's stale handle) is opened again, within the same wait.
#ifndef ZBX_DATA_PROFILE_STORE_H_
#define ZBX_DATA_PROFILE_STORE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/profile_record.h"
#include "od_platform.h"

// The profile table, in file order. Between read_file and FreeProfileTable
// it holds record_count + 1 entries: the profiles, then one zero-filled
// spare slot at index record_count where the editor builds a new profile.
// The screens read and edit entries in place.
extern std::vector<prf> profiles;
// Profiles in use. Also counts roster records during the lookup; read_file
// resets it. The editor raises it by one after filling the spare slot and
// then calls write_file(), which restores the spare slot.
extern int record_count;

// Makes the table and loads profile.lst into it: whole 846-byte records, a
// trailing shorter piece is dropped (and gone after the next save). A
// missing file is created empty at once, without waiting. Calls od_kernel()
// after each record and while the file is held. A file that exists but
// cannot be read, or stays held past the wait, loads what it could (nothing)
// and turns saving off for the run. No memory for the table:
// "\n\rNot enough memory for profile.lst" and od_exit(0, 0).
void read_file();

// Saves this run's edits: under an exclusive lock (waiting up to 10 s) it
// re-reads profile.lst, replaces each profile this run changed (matched by
// its full stored name, the n-th of that name to the n-th), appends each
// profile this run added or whose stored original is gone, and replaces the
// file atomically. Every record nobody here touched is written back byte for
// byte. Afterwards the table is the merged file plus the spare slot. When no
// save can be made, a one-line message tells the caller, nothing in the file
// changes and the table keeps the edit, so a later save still carries it.
void write_file();
// Whether the last write_file() stored the table (true before any save).
bool last_save_ok();

// Drops the table and what the store remembers of the load.
void FreeProfileTable();

// An open of OpenExclusiveFile: the locked file, or the reason for none.
struct ExclusiveFile {
  od_platform::OpenStatus status = od_platform::OpenStatus::kFailed;
  od_platform::LockedFile file;
  std::string name;  // as given to OpenExclusiveFile

  explicit operator bool() const { return file.is_open(); }
  // The whole file into `bytes`, sized once from the file's length (plus
  // `room` bytes the caller will append) so that a large file is not
  // copied while the buffer grows. kReplaced: the file was replaced under
  // the open (a network file system's stale handle), open it again;
  // kFailed: a read error (`bytes` then holds what came before it).
  [[nodiscard]] od_platform::ReadStatus ReadAll(std::string* bytes,
                                                std::size_t room = 0) const;
};

// Opens `pszFileName` in the current directory. `pszAccess` is a stream
// mode: "rb" takes a shared lock; a writing mode ("wb", "r+b", ...) takes
// an exclusive lock and never empties the file (a save replaces it whole
// through ReplaceContents). A conflicting lock is retried while the clock's
// whole seconds are not later than start + Wait (10 gives 10 to 11 s),
// calling od_kernel() and sleeping briefly between attempts. A missing file,
// or any other error, fails at once with no wait.
[[nodiscard]] ExclusiveFile OpenExclusiveFile(const char* pszFileName,
                                              const char* pszAccess,
                                              std::int32_t Wait);
// The same with the time taken from `clock` (tests).
[[nodiscard]] ExclusiveFile OpenExclusiveFile(const char* pszFileName,
                                              const char* pszAccess,
                                              std::int32_t Wait,
                                              od_platform::Clock& clock);

#endif  // ZBX_DATA_PROFILE_STORE_H_
