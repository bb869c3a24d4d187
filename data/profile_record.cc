/*
 * Converts between stored bytes and a prf by fixed-width copies that never stop at a NUL, so
 * Encode gives back exactly the bytes Decode read.
 */
#include "data/profile_record.h"

#include <cstring>

namespace profile_record {
namespace {

void CopyIn(std::span<const std::byte> bytes, int offset, char* field,
            int width) {
  std::memcpy(field, bytes.data() + offset, static_cast<std::size_t>(width));
}

void CopyOut(const char* field, int width, std::string* out) {
  out->append(field, static_cast<std::size_t>(width));
}

}  // namespace

prf Decode(std::span<const std::byte> bytes) {
  prf record{};
  CopyIn(bytes, kNameOffset, record.player_name, kNameWidth);
  for (int k = 0; k < kEntryCount; ++k) {
    // The last entry, k = 16, starts at 30 + 16 * 48 = 798 and ends at 846, the record's full
    // size.
    CopyIn(bytes, kDataOffset + k * kLineWidth, record.data[k].line,
           kLineWidth);
  }
  return record;
}

void Encode(const prf& record, std::string* out) {
  CopyOut(record.player_name, kNameWidth, out);
  for (int k = 0; k < kEntryCount; ++k) {
    CopyOut(record.data[k].line, kLineWidth, out);
  }
}

}  // namespace profile_record
