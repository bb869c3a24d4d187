// Replacing a shared file's whole contents, for the profile store and the
// drop file written back at exit: a new file beside the old one, given the
// old one's mode, group and (where the process may) owner, flushed and
// renamed over the name, so a reader finds the old file or the new one.
//
// Where no new file can be made beside the old one (the directory refuses
// new entries), or the new one cannot take the old one's mode and group
// (the next node's user could then no longer open it), the old file is
// rewritten in place instead: written from its start, cut to length and
// flushed. That is not atomic; the caller is told so.
#ifndef ZBX_KIT_PLATFORM_FILE_REPLACE_H_
#define ZBX_KIT_PLATFORM_FILE_REPLACE_H_

#include <string>
#include <string_view>

#include "kit/platform/unique_fd.h"
#include "od_status.h"

namespace kit {

struct ReplaceRequest {
  // The file to replace; a symbolic link is followed, so every name that
  // links the shared file goes on seeing one file.
  std::string path;
  // An open descriptor of the old file that may write, for the in-place
  // path (the store's locked one); -1 opens the path for it.
  int old_fd = -1;
  // Lock the new file exclusively (open-file-description lock) before its
  // name appears, so the hold on the file under the name never lapses.
  bool lock_new = false;
  // A missing file is made: a new one under the name, with the mode a file
  // created by name would get (0666 less the umask). Otherwise a missing
  // file is an error.
  bool may_be_missing = false;
};

struct ReplaceResult {
  // Failed: nothing usable was written, and why.
  od_platform::Status status;
  // After success: why no new file could be used, so the old one was
  // rewritten (not atomic); ok when a new file holds the bytes.
  od_platform::Status in_place;
  // Renamed with lock_new: the new file, open for reading and writing and
  // locked.
  UniqueFd new_file;
};

// Replaces the contents of `request.path` with `bytes` as described above.
// Temporary files of earlier replaces that were killed before their rename
// (".<name>.XXXXXX" beside it) are removed first: callers hold the file's
// exclusive lock or are its only writer. On failure the old file is as it
// was unless the in-place write itself failed halfway.
[[nodiscard]] ReplaceResult ReplaceFileContents(const ReplaceRequest& request,
                                                std::string_view bytes);

// Writes `bytes` over `fd` (the file `path`) from its start, cuts the file
// to their length and flushes it.
[[nodiscard]] od_platform::Status RewriteInPlace(int fd, const std::string& path,
                                                 std::string_view bytes);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_FILE_REPLACE_H_
