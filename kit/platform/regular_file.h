// Opening a file the door writes to by name (the log) without trusting
// what stands under the name: a FIFO must not hang the door in open(), and
// a device such as /dev/zero is no log. Only regular files are taken. (For
// reading a file whole the same way: ReadRegularFile in whole_file.h.)
#ifndef ZBX_KIT_PLATFORM_REGULAR_FILE_H_
#define ZBX_KIT_PLATFORM_REGULAR_FILE_H_

#include <string>

#include "kit/platform/unique_fd.h"

namespace kit {

enum class RegularFileStatus { kOk, kMissing, kNotRegular, kTooLarge, kFailed };

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY | O_APPEND | O_CREAT and
// the like; mode 0666 for a new file), never waiting: O_NONBLOCK for the
// open, cleared again on success. Anything but a regular file is closed
// again and kNotRegular. On kOk *out holds the descriptor (close-on-exec).
[[nodiscard]] RegularFileStatus OpenRegularFile(const std::string& path,
                                                int flags, UniqueFd* out);

// "not a regular file", "larger than the limit", ... for messages.
const char* RegularFileProblem(RegularFileStatus status);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_REGULAR_FILE_H_
