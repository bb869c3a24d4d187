// Opening the files the door reads or appends to by name (the log, screen
// files, the configuration) without trusting what stands under the name: a
// FIFO must not hang the door in open(), and a device such as /dev/zero
// must not be read for ever. Only regular files are taken.
#ifndef ZBX_KIT_PLATFORM_REGULAR_FILE_H_
#define ZBX_KIT_PLATFORM_REGULAR_FILE_H_

#include <cstddef>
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

// Reads the regular file `path` whole into *out. kTooLarge, with *out
// empty, when it holds more than `max_bytes`. Does not wait.
[[nodiscard]] RegularFileStatus ReadRegularFile(const std::string& path,
                                                std::size_t max_bytes,
                                                std::string* out);

// "not a regular file", "larger than the limit", ... for messages.
const char* RegularFileProblem(RegularFileStatus status);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_REGULAR_FILE_H_
