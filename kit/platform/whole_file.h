// Reading a file whole: the one read loop behind the configuration file,
// the drop files and the shared data files.
#ifndef ZBX_KIT_PLATFORM_WHOLE_FILE_H_
#define ZBX_KIT_PLATFORM_WHOLE_FILE_H_

#include <cstddef>
#include <limits>
#include <string>

namespace kit {

enum class ReadFileStatus {
  kRead,
  kCannotOpen,
  kNotRegular,  // a directory, FIFO, device or socket
  kTooLarge,    // more than the limit
  kReadError,
};

inline constexpr std::size_t kNoReadLimit =
    std::numeric_limits<std::size_t>::max();

// The whole of the open file `fd` from its start, whatever its offset
// (pread: the offset is left alone); a pipe is read from where it stands. `bytes` is replaced. kTooLarge once
// more than `limit` bytes are there.
[[nodiscard]] ReadFileStatus ReadWholeFd(int fd, std::string* bytes,
                                         std::size_t limit = kNoReadLimit);

// Opens `path` without waiting (a FIFO or a device cannot stall the door),
// refuses anything but a regular file, and reads it whole.
[[nodiscard]] ReadFileStatus ReadRegularFile(const std::string& path,
                                             std::string* bytes,
                                             std::size_t limit = kNoReadLimit);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_WHOLE_FILE_H_
