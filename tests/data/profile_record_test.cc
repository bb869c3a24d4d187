// The 846-byte profile record: field places and byte-exact round trips.
#include <string>

#include <gtest/gtest.h>

#include "data/profile_record.h"

namespace {

std::span<const std::byte> AsBytes(const std::string& s) {
  return std::as_bytes(std::span<const char>(s));
}

// Every byte different, so a field read from the wrong place shows.
std::string DistinctBytes() {
  std::string bytes(profile_record::kRecordSize, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    bytes[k] = static_cast<char>((k * 7 + 1) % 251 + 1);
  }
  return bytes;
}

TEST(ProfileRecord, FieldsSitAtTheirOffsets) {
  const std::string bytes = DistinctBytes();
  const prf record = profile_record::Decode(AsBytes(bytes));
  EXPECT_EQ(std::string(record.player_name, 30), bytes.substr(0, 30));
  for (int k = 0; k < 17; ++k) {
    EXPECT_EQ(std::string(record.data[k].line, 48),
              bytes.substr(30 + 48 * k, 48))
        << "entry " << k;
  }
}

TEST(ProfileRecord, RoundTripKeepsEveryByte) {
  // Text without terminators, NULs mid-field and bytes after them, and
  // entry 16: all come back as they were.
  std::string bytes = DistinctBytes();
  bytes[3] = '\0';
  bytes[30 + 48 * 5 + 10] = '\0';
  const prf record = profile_record::Decode(AsBytes(bytes));
  std::string out;
  profile_record::Encode(record, &out);
  EXPECT_EQ(out, bytes);
}

TEST(ProfileRecord, EncodeAppends) {
  std::string out = "head";
  profile_record::Encode(prf{}, &out);
  ASSERT_EQ(out.size(), 4u + profile_record::kRecordSize);
  EXPECT_EQ(out.substr(0, 4), "head");
  EXPECT_EQ(out.substr(4), std::string(profile_record::kRecordSize, '\0'));
}

}  // namespace
