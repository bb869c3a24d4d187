// The guarded open shared by the roster and the profile store: a file in
// the current directory under a shared or exclusive lock, waiting a few
// seconds while another node holds it.
#ifndef ZBX_DATA_OPEN_EXCLUSIVE_H_
#define ZBX_DATA_OPEN_EXCLUSIVE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "od_platform.h"

// An open of OpenExclusiveFile: the file under the lock its mode asked for
// (shared for reading, exclusive for writing), or the reason for none
// (kBusy: held by another node past the wait; kNotFound: no such file).
struct GuardedFile {
  od_platform::Status status;
  od_platform::LockedFile locked;
  std::string name;  // as given to OpenExclusiveFile

  explicit operator bool() const { return locked.is_open(); }
  // The whole file into `bytes`, sized once from the file's length (plus
  // `room` bytes the caller will append) so that a large file is not
  // copied while the buffer grows. kReplaced: the file was replaced under
  // the open (a network file system's stale handle), open it again; any
  // other failure is a read error (`bytes` then holds what came before it).
  od_platform::Status ReadAll(std::string* bytes, std::size_t room = 0) const;
  // The same into memory the read fills without clearing it first.
  od_platform::Status ReadAll(od_platform::FileBytes* bytes) const {
    return locked.ReadAll(bytes);
  }
};

// Opens `pszFileName` in the current directory. `pszAccess` is a stream
// mode: "rb" takes a shared lock; a writing mode ("wb", "r+b", ...) takes
// an exclusive lock and never empties the file (a save replaces it whole
// through ReplaceContents). A conflicting lock is retried while the clock's
// whole seconds are not later than start + Wait (10 gives 10 to 11 s),
// calling od_kernel() and sleeping briefly between attempts. A missing file,
// or any other error, fails at once with no wait.
[[nodiscard]] GuardedFile OpenExclusiveFile(const char* pszFileName,
                                            const char* pszAccess,
                                            std::int32_t Wait);
// The same with the time taken from `clock` (tests).
[[nodiscard]] GuardedFile OpenExclusiveFile(const char* pszFileName,
                                            const char* pszAccess,
                                            std::int32_t Wait,
                                            od_platform::Clock& clock);
// The same with the lock named as what it is, for the store's own opens:
// the stream mode above is read once, here at the program's edge.
[[nodiscard]] GuardedFile OpenLocked(const std::string& name,
                                     od_platform::LockMode mode,
                                     std::int32_t wait,
                                     od_platform::Clock& clock);

#endif  // ZBX_DATA_OPEN_EXCLUSIVE_H_
