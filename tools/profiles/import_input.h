// What `import` reads: a regular file, or standard input ("-"), through a
// byte cap, as a stream, so the tool holds what it parsed (records) and
// never the input itself. A FIFO, device or directory named as the file is
// refused before a byte is read: /dev/zero would never end.
#ifndef ZBX_TOOLS_PROFILES_IMPORT_INPUT_H_
#define ZBX_TOOLS_PROFILES_IMPORT_INPUT_H_

#include <cstdint>
#include <streambuf>
#include <string>

#include "kit/platform/unique_fd.h"

namespace profiles_tool {

// More than any store a door keeps: a full export of 10,000 profiles with
// every byte escaped is about 50 MB.
inline constexpr std::uint64_t kImportByteLimit = 64ull << 20;

// Reads a descriptor through a buffer, ending (as end of file) once more
// than `limit` bytes came or a read failed; over_limit() and error() then
// say which. Does not own the descriptor.
class CappedInput final : public std::streambuf {
 public:
  CappedInput(int fd, std::uint64_t limit) : fd_(fd), limit_(limit) {}
  CappedInput(const CappedInput&) = delete;
  CappedInput& operator=(const CappedInput&) = delete;

  bool over_limit() const { return over_limit_; }
  int error() const { return error_; }  // errno of a failed read, else 0

 protected:
  int_type underflow() override;

 private:
  const int fd_;
  const std::uint64_t limit_;
  std::uint64_t total_ = 0;
  bool over_limit_ = false;
  int error_ = 0;
  char buffer_[64 * 1024];
};

// Opens `path` to import: "-" is standard input (any kind, read through
// the cap); anything else must be a regular file of at most `limit` bytes.
// False with `why` naming `shown` otherwise.
[[nodiscard]] bool OpenImportInput(const std::string& path,
                                   const std::string& shown,
                                   std::uint64_t limit, kit::UniqueFd* fd,
                                   std::string* why);

// The message for input that went past `limit`.
std::string TooLargeMessage(const std::string& shown, std::uint64_t limit);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_IMPORT_INPUT_H_
