#include "data/profile_merge.h"

#include <cstring>
#include <functional>
#include <unordered_map>

#include "fixed_text.h"

namespace profile_merge {
namespace {

constexpr std::size_t kRecord = profile_record::kRecordSize;

std::string_view RecordAt(std::string_view bytes, std::size_t index) {
  return bytes.substr(index * kRecord, kRecord);
}

// The stored name of a record: up to its NUL, or all 30 bytes.
std::string_view NameOf(std::string_view record) {
  return fixed_text::Get(record.data(), profile_record::kNameWidth);
}

// 64 bits of a good string hash: an edit that keeps the fingerprint of the
// record it replaces is a chance of one in 2^64 per edited record.
std::uint64_t Fingerprint(std::string_view record) {
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(record));
}

SeenRecord Remember(std::string_view record) {
  SeenRecord seen{};
  std::memcpy(seen.name.data(), record.data(), seen.name.size());
  seen.fingerprint = Fingerprint(record);
  return seen;
}

}  // namespace

Seen Summarize(std::string_view file) {
  const std::size_t count = file.size() / kRecord;
  Seen seen;
  seen.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    seen.push_back(Remember(RecordAt(file, k)));
  }
  return seen;
}

std::vector<Edit> FindEdits(std::span<const prf> table, const Seen& seen) {
  std::vector<Edit> edits;
  std::unordered_map<std::string_view, int> earlier;  // name -> records so far
  std::string encoded;
  encoded.reserve(kRecord);
  for (std::size_t j = 0; j < table.size(); ++j) {
    if (j >= seen.size()) {
      edits.push_back(Edit{j, true, {}, 0});
      continue;
    }
    const std::string_view name =
        fixed_text::Get(seen[j].name.data(), seen[j].name.size());
    const int occurrence = earlier[name]++;
    encoded.clear();
    profile_record::Encode(table[j], &encoded);
    if (Fingerprint(encoded) != seen[j].fingerprint) {
      edits.push_back(Edit{j, false, std::string(name), occurrence});
    }
  }
  return edits;
}

std::vector<Edit> FindEdits(std::span<const prf> table, std::string_view seen) {
  return FindEdits(table, Summarize(seen));
}

void ApplyEdits(std::span<const prf> table, const std::vector<Edit>& edits,
                std::string* file) {
  const std::size_t count = file->size() / kRecord;
  file->resize(count * kRecord);

  // Where each name wanted by a changed profile stands in the file now.
  // Keys view the names held by `edits`.
  std::unordered_map<std::string_view, std::vector<std::size_t>> places;
  for (const Edit& edit : edits) {
    if (!edit.added) places.try_emplace(edit.name);
  }
  if (!places.empty()) {
    for (std::size_t k = 0; k < count; ++k) {
      const auto it = places.find(NameOf(RecordAt(*file, k)));
      if (it != places.end()) it->second.push_back(k);
    }
  }

  // Room for every edit appended, so a large file is not regrown.
  file->reserve(file->size() + edits.size() * kRecord);
  std::string record;
  for (const Edit& edit : edits) {
    record.clear();
    profile_record::Encode(table[edit.table_index], &record);
    if (!edit.added) {
      const std::vector<std::size_t>& at = places[edit.name];
      const auto n = static_cast<std::size_t>(edit.occurrence);
      if (n < at.size()) {
        file->replace(at[n] * kRecord, kRecord, record);
        continue;
      }
    }
    // New, or its stored original is gone: keeping it beats losing it.
    file->append(record);
  }
}

}  // namespace profile_merge
