// A file's bytes in memory that is not cleared before the read fills it:
// for a roster of tens of megabytes, clearing first cost half as much again
// as the read itself.
#ifndef ZBX_KIT_INCLUDE_OD_FILE_BYTES_H_
#define ZBX_KIT_INCLUDE_OD_FILE_BYTES_H_

#include <cstddef>
#include <memory>
#include <string_view>

namespace od_platform {

class FileBytes {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::string_view view() const { return {data_.get(), size_}; }

  void clear() { size_ = 0; }
  // Makes it `n` bytes long, keeping what fits. Bytes past the old length
  // are left unset, for a read to fill. Throws std::bad_alloc.
  void resize(std::size_t n);
  void append(const char* bytes, std::size_t n);

 private:
  void Grow(std::size_t at_least);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace od_platform

#endif  // ZBX_KIT_INCLUDE_OD_FILE_BYTES_H_
