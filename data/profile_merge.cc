#include "data/profile_merge.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "fixed_text.h"

namespace profile_merge {
namespace {

constexpr std::size_t kRecord = profile_record::kRecordSize;
constexpr std::size_t kNameWidth = profile_record::kNameWidth;

std::string_view RecordAt(std::string_view bytes, std::size_t index) {
  return bytes.substr(index * kRecord, kRecord);
}

// The stored name of a record: up to its NUL, or all 30 bytes.
std::string_view NameOf(std::string_view record) {
  return fixed_text::Get(record.data(), kNameWidth);
}

bool SameBytes(const prf& record, std::string_view stored) {
  std::string encoded;
  encoded.reserve(kRecord);
  profile_record::Encode(record, &encoded);
  return encoded == stored;
}

void DropTrailingPiece(std::string* file) {
  file->resize(file->size() / kRecord * kRecord);
}

// Whether `file` still starts with seen's records' names, in seen's order:
// true for everything doors do (they append and edit lines), false after
// most removals and renames (ApplyEdits also looks for moved records).
bool SameNamesInPlace(std::string_view seen, std::string_view file) {
  const std::size_t count = seen.size() / kRecord;
  if (file.size() / kRecord < count) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (NameOf(RecordAt(seen, k)) != NameOf(RecordAt(file, k))) return false;
  }
  return true;
}

bool NameMatches(std::string_view record, std::string_view name) {
  return fixed_text::EqualIgnoringAsciiCase(NameOf(record), name);
}

bool HasControlByte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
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
                std::string_view seen, std::string* file) {
  DropTrailingPiece(file);
  const std::size_t count = file->size() / kRecord;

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

  // Records already given an edit of this save, so that two edits never
  // land on one record.
  std::vector<bool> taken(count, false);
  // Every record as this run saw it, made when first needed: a record that
  // holds one of them is a profile this run knows, not another node's
  // version of the one it edited.
  std::unordered_set<std::string_view> known;
  const auto seen_here = [&](std::string_view record) {
    if (known.empty()) {
      for (std::size_t k = 0; k < seen.size() / kRecord; ++k) {
        known.insert(RecordAt(seen, k));
      }
    }
    return known.contains(record);
  };
  // A record seen at another place has moved: a removal shifted records of
  // one name, even if the names still line up.
  const auto moved = [&] {
    for (std::size_t k = 0; k < seen.size() / kRecord; ++k) {
      const std::string_view there = RecordAt(*file, k);
      if (there != RecordAt(seen, k) && seen_here(there)) return true;
    }
    return false;
  };
  const bool in_place = SameNamesInPlace(seen, *file) && !moved();
  // Where a changed profile goes: its n-th record of the name when that
  // still holds it as seen, or when the file keeps seen's order and the
  // record is another node's version of it (the later save wins); else a
  // record of the name still as seen; else nowhere (appended).
  const auto target = [&](const Edit& edit) -> std::ptrdiff_t {
    const std::vector<std::size_t>& at = places[edit.name];
    const std::string_view original = RecordAt(seen, edit.table_index);
    const auto n = static_cast<std::size_t>(edit.occurrence);
    if (n < at.size() && !taken[at[n]]) {
      const std::string_view there = RecordAt(*file, at[n]);
      if (there == original || (in_place && !seen_here(there))) {
        return static_cast<std::ptrdiff_t>(at[n]);
      }
    }
    for (const std::size_t k : at) {
      if (!taken[k] && RecordAt(*file, k) == original) {
        return static_cast<std::ptrdiff_t>(k);
      }
    }
    return -1;
  };

  // Room for every edit appended, so a large file is not regrown.
  file->reserve(file->size() + edits.size() * kRecord);
  std::string record;
  for (const Edit& edit : edits) {
    record.clear();
    profile_record::Encode(table[edit.table_index], &record);
    if (!edit.added) {
      const std::ptrdiff_t k = target(edit);
      if (k >= 0) {
        const auto at = static_cast<std::size_t>(k);
        file->replace(at * kRecord, kRecord, record);
        taken[at] = true;
        continue;
      }
    }
    // New, or its stored original is gone: keeping it beats losing it.
    file->append(record);
  }
}

bool RemoveByName(std::string_view name, std::string* file, int* removed,
                  std::string* err) {
  std::string kept;
  kept.reserve(file->size());
  int gone = 0;
  for (std::size_t k = 0; k < file->size() / kRecord; ++k) {
    const std::string_view record = RecordAt(*file, k);
    if (NameMatches(record, name)) {
      ++gone;
    } else {
      kept.append(record);
    }
  }
  if (gone == 0) {
    *err = "no profile is named \"" + std::string(name) +
           "\"; `list` shows the stored names";
    return false;
  }
  *file = std::move(kept);
  *removed = gone;
  return true;
}

bool RemoveAt(std::size_t index, std::string_view name, std::string* file,
              std::string* err) {
  const std::size_t count = file->size() / kRecord;
  if (index >= count) {
    *err = "there is no profile " + std::to_string(index + 1) + " (the store holds " +
           std::to_string(count) + "); run `list` again";
    return false;
  }
  const std::string_view record = RecordAt(*file, index);
  if (!NameMatches(record, name)) {
    *err = "profile " + std::to_string(index + 1) + " is \"" +
           std::string(NameOf(record)) + "\", not \"" + std::string(name) +
           "\"; the store changed since you looked: run `list` again";
    return false;
  }
  DropTrailingPiece(file);
  file->erase(index * kRecord, kRecord);
  return true;
}

bool Rename(std::string_view old_name, std::string_view new_name,
            std::string* file, int* renamed, std::string* err) {
  if (new_name.empty() || new_name.size() > kNameWidth) {
    *err = "a name holds 1 to 30 bytes; \"" + std::string(new_name) + "\" has " +
           std::to_string(new_name.size());
    return false;
  }
  if (HasControlByte(new_name)) {
    *err = "the new name holds a control byte; use printable characters";
    return false;
  }
  const std::size_t count = file->size() / kRecord;
  std::vector<std::size_t> hits;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view record = RecordAt(*file, k);
    if (NameMatches(record, old_name)) {
      hits.push_back(k);
    } else if (NameMatches(record, new_name)) {
      *err = "profile " + std::to_string(k + 1) + " is already named \"" +
             std::string(NameOf(record)) +
             "\"; remove or rename it first, so each player has one profile";
      return false;
    }
  }
  if (hits.empty()) {
    *err = "no profile is named \"" + std::string(old_name) +
           "\"; `list` shows the stored names";
    return false;
  }
  DropTrailingPiece(file);
  for (const std::size_t k : hits) {
    char* field = file->data() + k * kRecord + profile_record::kNameOffset;
    fixed_text::SetFull(std::span<char>(field, kNameWidth), new_name);
  }
  *renamed = static_cast<int>(hits.size());
  return true;
}

void Import(std::span<const prf> records, std::string* file, int* replaced,
            int* appended) {
  DropTrailingPiece(file);
  std::unordered_map<std::string, std::vector<std::size_t>> places;
  for (std::size_t k = 0; k < file->size() / kRecord; ++k) {
    places[std::string(NameOf(RecordAt(*file, k)))].push_back(k);
  }
  std::unordered_map<std::string, std::size_t> seen_so_far;
  *replaced = 0;
  *appended = 0;
  std::string record;
  for (const prf& r : records) {
    record.clear();
    profile_record::Encode(r, &record);
    const std::string name(NameOf(record));
    const std::size_t n = seen_so_far[name]++;
    const auto it = places.find(name);
    if (it != places.end() && n < it->second.size()) {
      file->replace(it->second[n] * kRecord, kRecord, record);
      ++*replaced;
    } else {
      file->append(record);
      ++*appended;
    }
  }
}

}  // namespace profile_merge
