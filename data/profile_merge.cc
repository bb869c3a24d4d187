#include "data/profile_merge.h"

#include <cstring>
#include <functional>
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

std::string_view NameOf(const SeenRecord& seen) {
  return fixed_text::Get(seen.name.data(), seen.name.size());
}

// 64 bits of a good string hash, for telling records apart.
std::uint64_t Fingerprint(std::string_view record) {
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(record));
}

SeenRecord Remember(std::string_view record) {
  SeenRecord seen{};
  std::memcpy(seen.name.data(), record.data(), seen.name.size());
  seen.fingerprint = Fingerprint(record);
  return seen;
}

void DropTrailingPiece(std::string* file) {
  file->resize(file->size() / kRecord * kRecord);
}

// Whether `file` still starts with seen's records' names, in seen's order:
// true for everything doors do (they append and edit lines), false after
// most removals and renames (ApplyEdits also looks for moved records).
bool SameNamesInPlace(const Seen& seen, std::string_view file) {
  const std::size_t count = seen.size();
  if (file.size() / kRecord < count) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (NameOf(seen[k]) != NameOf(RecordAt(file, k))) return false;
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
    const std::string_view name = NameOf(seen[j]);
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
                std::string_view seen, std::string* file) {
  ApplyEdits(table, edits, Summarize(seen), file);
}

void ApplyEdits(std::span<const prf> table, const std::vector<Edit>& edits,
                const Seen& seen, std::string* file) {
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
  std::unordered_set<std::uint64_t> known;
  const auto seen_here = [&](std::string_view record) {
    if (known.empty()) {
      for (const SeenRecord& s : seen) known.insert(s.fingerprint);
    }
    return known.contains(Fingerprint(record));
  };
  // A record seen at another place has moved: a removal shifted records of
  // one name, even if the names still line up.
  const auto moved = [&] {
    for (std::size_t k = 0; k < seen.size(); ++k) {
      const std::string_view there = RecordAt(*file, k);
      if (Fingerprint(there) != seen[k].fingerprint && seen_here(there)) {
        return true;
      }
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
    const std::uint64_t original = seen[edit.table_index].fingerprint;
    const auto n = static_cast<std::size_t>(edit.occurrence);
    if (n < at.size() && !taken[at[n]]) {
      const std::string_view there = RecordAt(*file, at[n]);
      if (Fingerprint(there) == original || (in_place && !seen_here(there))) {
        return static_cast<std::ptrdiff_t>(at[n]);
      }
    }
    for (const std::size_t k : at) {
      if (!taken[k] && Fingerprint(RecordAt(*file, k)) == original) {
        return static_cast<std::ptrdiff_t>(k);
      }
    }
    return -1;
  };

  // A profile this run made may have been made meanwhile by another hand:
  // the sysop renamed or imported one into the caller's name, or another
  // node of the same caller saved first. The door shows the caller one
  // profile of their name (matched without regard to case), so the new one
  // goes into that record rather than beside it. Only where no record of
  // the name was there when this run loaded: one that was is another
  // profile, and its own edits are not this run's to overwrite.
  std::unordered_set<std::string> names_seen;  // upper-cased, made when needed
  const auto appeared = [&](std::string_view name) -> std::ptrdiff_t {
    if (name.empty()) return -1;
    if (names_seen.empty()) {
      for (const SeenRecord& s : seen) {
        names_seen.insert(fixed_text::AsciiUpper(NameOf(s)));
      }
      names_seen.insert("");  // made, even for an empty seen
    }
    if (names_seen.contains(fixed_text::AsciiUpper(name))) return -1;
    for (std::size_t k = 0; k < count; ++k) {
      if (!taken[k] && NameMatches(RecordAt(*file, k), name)) {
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
    {
      const std::ptrdiff_t k =
          edit.added ? appeared(NameOf(std::string_view(record))) : target(edit);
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

bool PlanImport(std::span<const prf> records, std::string_view file,
                ImportPlan* plan, std::string* err) {
  // The door shows a caller the first profile whose name matches theirs
  // without regard to case, so that is the key on both sides.
  std::unordered_map<std::string, std::size_t> in_records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string_view name = fixed_text::View(records[i].player_name);
    const auto [it, fresh] =
        in_records.try_emplace(fixed_text::AsciiUpper(name), i);
    if (!fresh) {
      *err = "profiles " + std::to_string(it->second + 1) + " (\"" +
             std::string(fixed_text::View(records[it->second].player_name)) +
             "\") and " + std::to_string(i + 1) + " (\"" + std::string(name) +
             "\") have one name, as the door matches names (without regard "
             "to case); keep one of them";
      return false;
    }
  }
  std::unordered_map<std::string, std::size_t> stored;
  for (std::size_t k = 0; k < file.size() / kRecord; ++k) {
    stored.try_emplace(fixed_text::AsciiUpper(NameOf(RecordAt(file, k))), k);
  }
  plan->target.assign(records.size(), -1);
  plan->replaced = 0;
  plan->appended = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto it = stored.find(
        fixed_text::AsciiUpper(fixed_text::View(records[i].player_name)));
    if (it != stored.end()) {
      plan->target[i] = static_cast<std::ptrdiff_t>(it->second);
      ++plan->replaced;
    } else {
      ++plan->appended;
    }
  }
  return true;
}

void ApplyImport(std::span<const prf> records, const ImportPlan& plan,
                 std::string* file) {
  DropTrailingPiece(file);
  file->reserve(file->size() +
                static_cast<std::size_t>(plan.appended) * kRecord);
  std::string record;
  for (std::size_t i = 0; i < records.size(); ++i) {
    record.clear();
    profile_record::Encode(records[i], &record);
    if (plan.target[i] >= 0) {
      file->replace(static_cast<std::size_t>(plan.target[i]) * kRecord,
                    kRecord, record);
    } else {
      file->append(record);
    }
  }
}

}  // namespace profile_merge
