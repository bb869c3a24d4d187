// Fuzz target for the profile and roster records and the profile merge.
//
// The first 846 bytes (repeated to length when shorter) are one raw record:
// it must decode and encode back byte for byte, and as a roster record its
// name fields read as text that stops at the first NUL within the field.
//
// The rest describes a merge: records of a few colliding names, this run's
// table (the file as loaded, some records changed, some added) and what
// other nodes did meanwhile (changed their own records in place, appended
// new ones, left a torn tail). Properties: with no other node the merge
// writes the run's table as it is; otherwise every record this run did not
// change is the file's, every changed one lands on its own record, and the
// added ones follow the other nodes' records, but for one whose name nobody
// had at the load, which goes into the first record of that name another
// node appended meanwhile. Nothing is lost or duplicated.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/player_record.h"
#include "data/profile_merge.h"
#include "data/profile_record.h"

namespace {

constexpr std::size_t kRecord = profile_record::kRecordSize;

void CheckRawRecord(std::span<const std::uint8_t> data) {
  std::vector<std::byte> raw(kRecord);
  for (std::size_t i = 0; i < kRecord; ++i) {
    raw[i] = static_cast<std::byte>(data[i % data.size()]);
  }
  const prf record = profile_record::Decode(raw);
  std::string encoded;
  profile_record::Encode(record, &encoded);
  if (encoded.size() != kRecord ||
      std::memcmp(encoded.data(), raw.data(), kRecord) != 0) {
    __builtin_trap();
  }

  std::vector<std::byte> roster(player_record::kRecordSize);
  std::memcpy(roster.data(), raw.data(), roster.size());
  const auto check_text = [&](std::string_view text, int offset, int width) {
    if (text.size() > static_cast<std::size_t>(width)) __builtin_trap();
    if (text.find('\0') != std::string_view::npos) __builtin_trap();
    const char* field = reinterpret_cast<const char*>(roster.data()) + offset;
    if (text.data() != field) __builtin_trap();
    if (text.size() < static_cast<std::size_t>(width) &&
        field[text.size()] != '\0') {
      __builtin_trap();
    }
  };
  check_text(player_record::Name(roster), player_record::kNameOffset,
             player_record::kNameWidth);
  check_text(player_record::BbsName(roster), player_record::kBbsNameOffset,
             player_record::kBbsNameWidth);
}

// Names that collide: the same text, a case variant, junk after the NUL
// (still the same name), and a full 30-character name with no terminator.
prf MakeRecord(FuzzedDataProvider* fdp) {
  prf r;
  std::memset(&r, 0, sizeof r);
  switch (fdp->ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
      std::memcpy(r.player_name, "Ann", 3);
      break;
    case 1:
      std::memcpy(r.player_name, "ann", 3);
      break;
    case 2:
      std::memcpy(r.player_name, "Bob", 3);
      break;
    case 3:
      std::memcpy(r.player_name, "Bob\0junk", 8);
      break;
    default:
      std::memcpy(r.player_name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30);
      break;
  }
  const auto line = fdp->ConsumeIntegralInRange<int>(0, 16);
  r.data[line].line[0] =
      static_cast<char>(fdp->ConsumeIntegral<std::uint8_t>());
  return r;
}

std::string Encoded(const prf& r) {
  std::string out;
  profile_record::Encode(r, &out);
  return out;
}

std::string_view NameOf(const prf& r) {
  return std::string_view(r.player_name,
                          strnlen(r.player_name, sizeof r.player_name));
}

// A change to a record's lines, keeping its name.
void Touch(prf* r, FuzzedDataProvider* fdp) {
  const auto line = fdp->ConsumeIntegralInRange<int>(0, 16);
  const auto col = fdp->ConsumeIntegralInRange<int>(0, 47);
  r->data[line].line[col] = static_cast<char>(
      r->data[line].line[col] ^ (1 + fdp->ConsumeIntegralInRange<int>(0, 254)));
}

void CheckMerge(FuzzedDataProvider* fdp) {
  const auto loaded = fdp->ConsumeIntegralInRange<std::size_t>(0, 8);
  std::vector<prf> seen_records;
  std::string seen;
  for (std::size_t i = 0; i < loaded; ++i) {
    seen_records.push_back(MakeRecord(fdp));
    seen += Encoded(seen_records.back());
  }

  // This run: some loaded records edited, some new ones.
  std::vector<prf> table = seen_records;
  std::vector<bool> edited(loaded, false);
  for (std::size_t i = 0; i < loaded; ++i) {
    if (fdp->ConsumeBool()) {
      Touch(&table[i], fdp);
      edited[i] = true;
    }
  }
  const auto added = fdp->ConsumeIntegralInRange<std::size_t>(0, 3);
  for (std::size_t i = 0; i < added; ++i) table.push_back(MakeRecord(fdp));

  const std::vector<profile_merge::Edit> edits =
      profile_merge::FindEdits(table, seen);
  if (edits.size() !=
      static_cast<std::size_t>(std::count(edited.begin(), edited.end(), true)) +
          added) {
    __builtin_trap();
  }

  std::string alone = seen;
  profile_merge::ApplyEdits(table, edits, seen, &alone);
  std::string whole_table;
  for (const prf& r : table) whole_table += Encoded(r);
  if (alone != whole_table) __builtin_trap();

  // Other nodes meanwhile.
  std::vector<prf> now_records = seen_records;
  for (prf& r : now_records) {
    if (fdp->ConsumeIntegralInRange<int>(0, 3) == 0) Touch(&r, fdp);
    // Another node's version that equals a profile this run loaded would
    // pass for a moved profile, which the merge leaves alone.
    const std::string touched = Encoded(r);
    for (std::size_t k = 0; k < loaded; ++k) {
      if (seen.compare(k * kRecord, kRecord, touched) == 0) {
        r = seen_records[static_cast<std::size_t>(&r - now_records.data())];
        break;
      }
    }
  }
  std::vector<prf> others;
  const auto appended = fdp->ConsumeIntegralInRange<std::size_t>(0, 3);
  for (std::size_t i = 0; i < appended; ++i) others.push_back(MakeRecord(fdp));
  std::string file;
  for (const prf& r : now_records) file += Encoded(r);
  for (const prf& r : others) file += Encoded(r);
  const auto torn = fdp->ConsumeIntegralInRange<std::size_t>(0, kRecord - 1);
  file.append(torn, 'x');

  std::string expected;
  for (std::size_t i = 0; i < loaded; ++i) {
    expected += Encoded(edited[i] ? table[i] : now_records[i]);
  }
  // An added profile whose name (any case) nobody had at the load goes
  // into the first record of that name another node appended meanwhile;
  // the rest follow the other nodes' records.
  const auto upper = [](std::string_view name) {
    std::string out(name);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  };
  std::vector<bool> claimed(others.size(), false);
  std::string tail;
  for (std::size_t i = loaded; i < table.size(); ++i) {
    const std::string name = upper(NameOf(table[i]));
    bool known = false;
    for (const prf& r : seen_records) known = known || upper(NameOf(r)) == name;
    std::size_t m = 0;
    while (!known && m < others.size() &&
           (claimed[m] || upper(NameOf(others[m])) != name)) {
      ++m;
    }
    if (!known && m < others.size()) {
      others[m] = table[i];
      claimed[m] = true;
    } else {
      tail += Encoded(table[i]);
    }
  }
  for (const prf& r : others) expected += Encoded(r);
  expected += tail;
  profile_merge::ApplyEdits(table, edits, seen, &file);
  if (file != expected) __builtin_trap();

  // A name is matched in full and with case: each record keeps its name.
  for (std::size_t i = 0; i < loaded; ++i) {
    prf stored;
    std::memcpy(&stored, file.data() + i * kRecord, kRecord);
    if (NameOf(stored) != NameOf(seen_records[i])) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  CheckRawRecord(std::span<const std::uint8_t>(data, size));
  FuzzedDataProvider fdp(data, size);
  CheckMerge(&fdp);
  return 0;
}
