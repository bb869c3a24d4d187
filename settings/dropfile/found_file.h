// Drop files named as BBSes write them (any letter case) found on a Linux
// file system: the file found, whether it reads, and when it was written.
#ifndef ZBX_SETTINGS_DROPFILE_FOUND_FILE_H_
#define ZBX_SETTINGS_DROPFILE_FOUND_FILE_H_

#include <cstdint>
#include <string>

#include "od_status.h"

namespace kit {

struct FoundFile {
  std::string path;        // as it exists on disk
  std::int64_t mtime = 0;  // seconds
  bool readable = false;   // opens for reading
  od_platform::Status unreadable;  // why not, when not readable
};

// The checks of FindRegularFile on a path already resolved: false unless
// it is a regular file (a link to one counts).
[[nodiscard]] bool StatRegularFile(const std::string& path, FoundFile* out);

// Looks in `dir` ("" or "./" for the current one) for a regular file named
// `name` without regard to letter case (an exact match is preferred).
// False when there is none; directories and other kinds never match.
[[nodiscard]] bool FindRegularFile(const std::string& dir,
                                   const std::string& name, FoundFile* out);

// The same checks for a file given by its full path (its name matched
// without regard to case inside its directory).
[[nodiscard]] bool FindRegularPath(const std::string& path, FoundFile* out);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_FOUND_FILE_H_
