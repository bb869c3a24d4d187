// Reading a file whole: the one read loop behind the configuration file,
// the drop files, the screen files and the shared data files.
#ifndef ZBX_KIT_PLATFORM_WHOLE_FILE_H_
#define ZBX_KIT_PLATFORM_WHOLE_FILE_H_

#include <cstddef>
#include <limits>
#include <string>

#include "od_file_bytes.h"
#include "od_status.h"

namespace kit {

inline constexpr std::size_t kNoReadLimit =
    std::numeric_limits<std::size_t>::max();

// The whole of the open file `fd` (named `path` in messages) from its
// start, whatever its offset (pread: the offset is left alone); a pipe is
// read from where it stands. `bytes` is replaced. kTooLarge ("larger than
// 1 MB" and the like) once more than `limit` bytes are there.
[[nodiscard]] od_platform::Status ReadWholeFd(int fd, const std::string& path,
                                              std::string* bytes,
                                              std::size_t limit = kNoReadLimit);
[[nodiscard]] od_platform::Status ReadWholeFd(int fd, const std::string& path,
                                              od_platform::FileBytes* bytes,
                                              std::size_t limit = kNoReadLimit);

// Opens `path` as OpenRegularFile does (a FIFO or a device cannot stall the
// door; kNotRegular, kNotFound) and reads it whole.
[[nodiscard]] od_platform::Status ReadRegularFile(
    const std::string& path, std::string* bytes,
    std::size_t limit = kNoReadLimit);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_WHOLE_FILE_H_
