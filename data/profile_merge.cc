#include "data/profile_merge.h"

#include <cstring>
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

bool SameBytes(const prf& record, std::string_view stored) {
  std::string encoded;
  encoded.reserve(kRecord);
  profile_record::Encode(record, &encoded);
  return encoded == stored;
}

}  // namespace

std::vector<Edit> FindEdits(std::span<const prf> table, std::string_view seen) {
  const std::size_t seen_count = seen.size() / kRecord;
  std::vector<Edit> edits;
  std::unordered_map<std::string_view, int> earlier;  // name -> records so far
  for (std::size_t j = 0; j < table.size(); ++j) {
    if (j >= seen_count) {
      edits.push_back(Edit{j, true, {}, 0});
      continue;
    }
    const std::string_view stored = RecordAt(seen, j);
    const int occurrence = earlier[NameOf(stored)]++;
    if (!SameBytes(table[j], stored)) {
      edits.push_back(Edit{j, false, std::string(NameOf(stored)), occurrence});
    }
  }
  return edits;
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
