#include "data/profile_io.h"

#include <cstddef>
#include <span>
#include <utility>

#include "data/open_exclusive.h"
#include "data/profile_merge.h"
#include "od_kit.h"

namespace profile_io {
namespace {

using od_platform::OpenStatus;

constexpr std::size_t kRecord = profile_record::kRecordSize;

// A writing open has no "create" of its own (it never truncates), so a
// missing file is made first; an existing one is left as it is.
ExclusiveFile OpenCreating(const char* file_name, const char* access,
                           od_platform::Clock& clock, bool* created) {
  ExclusiveFile file = OpenExclusiveFile(file_name, access, kWaitSeconds,
                                         clock);
  if (file || file.status != OpenStatus::kNotFound) return file;
  if (!od_platform::LockedFile::CreateIfMissing(file_name)) return file;
  *created = true;
  return OpenExclusiveFile(file_name, access, kWaitSeconds, clock);
}

std::span<const std::byte> RecordBytes(const std::string& bytes,
                                       std::size_t index) {
  return std::as_bytes(std::span<const char>(bytes)).subspan(index * kRecord,
                                                             kRecord);
}

// Fills `table` with the whole records of `bytes`, then the spare slot,
// reusing the table's memory.
void FillTable(const std::string& bytes, bool service_kernel,
               std::vector<prf>* table) {
  const std::size_t count = bytes.size() / kRecord;
  // Exactly the room needed: resize alone may double a large table.
  if (table->capacity() < count + 1) {
    std::vector<prf> fresh;
    fresh.reserve(count + 1);
    table->swap(fresh);
  }
  table->resize(count + 1);
  for (std::size_t k = 0; k < count; ++k) {
    (*table)[k] = profile_record::Decode(RecordBytes(bytes, k));
    if (service_kernel) od_kernel();
  }
  (*table)[count] = prf{};
}

}  // namespace

bool TableIsComplete(LoadStatus status) {
  return status == LoadStatus::kLoaded || status == LoadStatus::kCreated ||
         status == LoadStatus::kCannotCreate;
}

LoadStatus Load(const char* file_name, od_platform::Clock& clock,
                std::vector<prf>* table, std::string* seen) {
  table->assign(1, prf{});
  seen->clear();
  bool created = false;
  ExclusiveFile file = OpenCreating(file_name, "rb", clock, &created);
  if (!file) {
    switch (file.status) {
      case OpenStatus::kNotFound:
        return LoadStatus::kCannotCreate;
      case OpenStatus::kDenied:
        return LoadStatus::kBusy;
      default:
        return LoadStatus::kUnreadable;
    }
  }
  std::string bytes;
  if (!file.ReadAll(&bytes)) return LoadStatus::kUnreadable;
  file.file.Close();
  // A trailing piece shorter than a record is not a profile.
  bytes.resize(bytes.size() / kRecord * kRecord);
  FillTable(bytes, /*service_kernel=*/true, table);
  *seen = std::move(bytes);
  return created ? LoadStatus::kCreated : LoadStatus::kLoaded;
}

SaveStatus Save(const char* file_name, od_platform::Clock& clock,
                std::vector<prf>* table, int* count, std::string* seen,
                std::string* err) {
  const std::span<const prf> in_use(table->data(),
                                    static_cast<std::size_t>(*count));
  const std::vector<profile_merge::Edit> edits =
      profile_merge::FindEdits(in_use, *seen);

  bool created = false;
  ExclusiveFile file = OpenCreating(file_name, "wb", clock, &created);
  if (!file) {
    if (file.status == OpenStatus::kDenied) return SaveStatus::kBusy;
    *err = std::string("cannot open ") + file_name + " for writing";
    return SaveStatus::kFailed;
  }
  // Re-read under the exclusive lock: what other nodes saved since this
  // run last looked is kept.
  std::string now;
  if (!file.ReadAll(&now, edits.size() * kRecord)) {
    *err = std::string("cannot read ") + file_name;
    return SaveStatus::kFailed;
  }
  profile_merge::ApplyEdits(in_use, edits, *seen, &now);
  if (!file.file.ReplaceContents(now, err)) return SaveStatus::kFailed;
  file.file.Close();

  // The file holds the merge now; the table follows it. Edits are never
  // lost from here on, even if memory ran out: they are on disk.
  *seen = std::move(now);
  FillTable(*seen, /*service_kernel=*/false, table);
  *count = static_cast<int>(table->size() - 1);
  return SaveStatus::kSaved;
}

SaveStatus Change(const char* file_name, od_platform::Clock& clock,
                  const FileChange& change, std::string* err) {
  bool created = false;
  ExclusiveFile file = OpenCreating(file_name, "wb", clock, &created);
  if (!file) {
    if (file.status == OpenStatus::kDenied) return SaveStatus::kBusy;
    *err = std::string("cannot open ") + file_name + " for writing";
    return SaveStatus::kFailed;
  }
  std::string now;
  if (!file.ReadAll(&now)) {
    *err = std::string("cannot read ") + file_name;
    return SaveStatus::kFailed;
  }
  if (!change(&now, err)) return SaveStatus::kFailed;
  if (!file.file.ReplaceContents(now, err)) return SaveStatus::kFailed;
  return SaveStatus::kSaved;
}

}  // namespace profile_io
