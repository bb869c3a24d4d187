// Regular files only, the one answer to "is this a file": a FIFO under a
// name must not hang the door in open(), and a device such as /dev/zero is
// no log, screen or drop file. (Reading such a file whole: whole_file.h.)
#ifndef ZBX_KIT_PLATFORM_REGULAR_FILE_H_
#define ZBX_KIT_PLATFORM_REGULAR_FILE_H_

#include <cstdint>
#include <string>

#include "kit/platform/unique_fd.h"
#include "od_status.h"

namespace kit {

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY | O_APPEND | O_CREAT and
// the like; mode 0666 for a new file), never waiting: O_NONBLOCK for the
// open, cleared again on success. Anything but a regular file is closed
// again and kNotRegular ("not a regular file"); no such file is kNotFound.
// On success *out holds the descriptor (close-on-exec).
[[nodiscard]] od_platform::Status OpenRegularFile(const std::string& path,
                                                  int flags, UniqueFd* out);

// True when `path` names a regular file, or a symbolic link to one: sysops
// link shared files into door directories, and DOS had no links to tell
// apart. Never opens it. `mtime` (when given) gets its modification time.
bool IsRegularFile(const std::string& path, std::int64_t* mtime = nullptr);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_REGULAR_FILE_H_
