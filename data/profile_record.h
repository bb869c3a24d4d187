// The profile store's record: one 846-byte `prf` record of profile.lst, a
// game character's name and 17 text entries. Records stand back to back,
// with no header, trailer or separator.
//
//   offset width field        contents
//        0    30 player_name  owner's game name; 30 characters fill it
//                             without a terminator
//       30   816 data[17]     entry k at 30 + 48 * k
//
//   lines: offset 0, width 48, `line`: one line of text, 48 characters fill
//   it without a terminator.
//
// Entries 0-15 are the profile's lines (screen rows 2-17). Entry 16 is never
// shown or edited: the door creates it zero and writes it back as loaded.
// Every field is fixed-width text (fixed_text.h); bytes after a field's
// terminator carry no meaning but are kept as they were.
#ifndef ZBX_DATA_PROFILE_RECORD_H_
#define ZBX_DATA_PROFILE_RECORD_H_

#include <cstddef>
#include <span>
#include <string>

struct lines {
  char line[48];

  bool operator==(const lines&) const = default;
};

struct prf {
  char player_name[30];
  lines data[17];

  // Byte for byte, terminators and what follows them included.
  bool operator==(const prf&) const = default;
};

namespace profile_record {

inline constexpr int kRecordSize = 846;
inline constexpr int kNameOffset = 0;
inline constexpr int kNameWidth = 30;
inline constexpr int kDataOffset = 30;
inline constexpr int kLineWidth = 48;
inline constexpr int kEntryCount = 17;
inline constexpr int kShownLines = 16;  // entries 0-15; 16 is kept unseen

static_assert(kDataOffset == kNameOffset + kNameWidth);
static_assert(kDataOffset + kEntryCount * kLineWidth == kRecordSize);
static_assert(sizeof(lines) == kLineWidth);
static_assert(sizeof(prf) == kRecordSize, "prf must be the 846-byte record");

// One record from the first kRecordSize bytes of `bytes`, field by field.
// REQUIRES: bytes.size() >= kRecordSize.
prf Decode(std::span<const std::byte> bytes);

// Appends the record's kRecordSize bytes to `out`, field by field.
void Encode(const prf& record, std::string* out);

}  // namespace profile_record

#endif  // ZBX_DATA_PROFILE_RECORD_H_
