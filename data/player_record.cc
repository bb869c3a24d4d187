/*
 * Views a roster record's two names in place, valid only while its bytes live.
 */
#include "data/player_record.h"

#include "fixed_text.h"

namespace player_record {
namespace {

std::string_view FieldText(std::span<const std::byte> record, int offset,
                           int width) {
  // The span's length is not checked here, so it must reach the field's end: byte 72 for
  // `bbs_name`.
  const char* start = reinterpret_cast<const char*>(record.data()) + offset;
  return fixed_text::Get(start, static_cast<std::size_t>(width));
}

}  // namespace

std::string_view Name(std::span<const std::byte> record) {
  return FieldText(record, kNameOffset, kNameWidth);
}

std::string_view BbsName(std::span<const std::byte> record) {
  return FieldText(record, kBbsNameOffset, kBbsNameWidth);
}

}  // namespace player_record
