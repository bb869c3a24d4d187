/*
 * Keeps bytes in one growable block: resize and append both secure room through Grow before moving
 * size_, and fresh room is left uninitialised.
 */
#include "od_file_bytes.h"

#include <algorithm>
#include <cstring>

namespace od_platform {

void FileBytes::Grow(std::size_t at_least) {
  if (at_least <= capacity_) return;
  // Exactly the first size asked for (the file's length); doubling after.
  const std::size_t capacity =
      capacity_ == 0 ? at_least : std::max(at_least, capacity_ * 2);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

void FileBytes::resize(std::size_t n) {
  Grow(n);
  size_ = n;
}

// `bytes` must lie outside this buffer, since Grow may free the old block before the copy.
void FileBytes::append(const char* bytes, std::size_t n) {
  Grow(size_ + n);
  if (n > 0) std::memcpy(data_.get() + size_, bytes, n);
  size_ += n;
}

}  // namespace od_platform
