#include "data/profile_io.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "data/open_exclusive.h"
#include "data/profile_changes.h"
#include "data/profile_merge.h"
#include "od_kit.h"

namespace profile_io {
namespace {

using od_platform::LockMode;
using od_platform::Status;
using od_platform::StatusCode;

constexpr std::size_t kRecord = profile_record::kRecordSize;
constexpr int kStalePauseMillis = 5;

std::int32_t SecondsLeft(std::int64_t last, od_platform::Clock& clock) {
  return static_cast<std::int32_t>(last - clock.NowSeconds());
}

// A writing open has no "create" of its own (it never truncates), so a
// missing file is made first; an existing one is left as it is. Waits
// while the clock's whole seconds are not later than `last`.
ExclusiveFile OpenCreating(const char* file_name, LockMode mode,
                           std::int64_t last, od_platform::Clock& clock,
                           bool* created) {
  for (;;) {
    ExclusiveFile file =
        OpenLocked(file_name, mode, SecondsLeft(last, clock), clock);
    if (file || file.status.code() != StatusCode::kNotFound) return file;
    bool existed = false;
    const Status made =
        od_platform::LockedFile::CreateIfMissing(file_name, &existed);
    // Not found here: the directory itself is gone, which no wait mends.
    if (!made.ok() && made.code() != StatusCode::kReplaced) {
      return file;
    }
    if (!existed && made.ok()) {
      *created = true;
      return OpenLocked(file_name, mode, SecondsLeft(last, clock), clock);
    }
    // The create found the name that the open could not: on a network
    // file system this machine's view of a name another machine just
    // renamed a file over can say "missing" for a moment. That is a
    // replaced file, just seen: try again within the wait.
    if (clock.NowSeconds() > last) {
      file.status = Status(StatusCode::kBusy, file_name,
                           "replaced by other saves all through the wait");
      return file;
    }
    od_kernel();
    clock.SleepMillis(kStalePauseMillis);
  }
}

// The file open and read whole, or why not.
struct OpenedFile {
  ExclusiveFile file;
  bool created = false;
  Status read;  // opened, but a read failed
};

// Opens `file_name` (creating it when missing) and reads it into `bytes`.
// A file found replaced while it is read (a network file system's stale
// handle, or a length its cache had wrong) is opened and read again; all
// of it within the one wait of kWaitSeconds.
OpenedFile OpenAndRead(const char* file_name, LockMode mode,
                       od_platform::Clock& clock, std::size_t room,
                       std::string* bytes) {
  const std::int64_t last = clock.NowSeconds() + kWaitSeconds;
  OpenedFile opened;
  for (;;) {
    opened.file = OpenCreating(file_name, mode, last, clock, &opened.created);
    if (!opened.file) return opened;
    opened.read = opened.file.ReadAll(bytes, room);
    if (opened.read.ok()) return opened;
    opened.file.file.Close();
    if (opened.read.code() != StatusCode::kReplaced ||
        clock.NowSeconds() > last) {
      return opened;
    }
    od_kernel();
    clock.SleepMillis(kStalePauseMillis);
  }
}

std::span<const std::byte> RecordBytes(const std::string& bytes,
                                       std::size_t index) {
  return std::as_bytes(std::span<const char>(bytes)).subspan(index * kRecord,
                                                             kRecord);
}

// Fills `table` with the whole records of `bytes`, then the spare slot.
// The table is rebuilt from `bytes` alone, so a table too small for them
// goes before the new one is made: never two tables at once.
void FillTable(const std::string& bytes, bool service_kernel,
               std::vector<prf>* table) {
  const std::size_t count = bytes.size() / kRecord;
  if (table->capacity() < count + 1) {
    std::vector<prf>().swap(*table);
    table->reserve(count + 1);  // exactly: resize alone may double it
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
                std::vector<prf>* table, profile_merge::Seen* seen) {
  table->assign(1, prf{});
  seen->clear();
  std::string bytes;
  OpenedFile opened = OpenAndRead(file_name, LockMode::kShared, clock, 0, &bytes);
  if (!opened.read.ok()) return LoadStatus::kUnreadable;
  if (!opened.file) {
    switch (opened.file.status.code()) {
      case StatusCode::kNotFound:
        return LoadStatus::kCannotCreate;
      case StatusCode::kBusy:
        return LoadStatus::kBusy;
      default:
        return LoadStatus::kUnreadable;
    }
  }
  opened.file.file.Close();
  // A trailing piece shorter than a record is not a profile.
  bytes.resize(bytes.size() / kRecord * kRecord);
  FillTable(bytes, /*service_kernel=*/true, table);
  *seen = profile_merge::Summarize(bytes);
  return opened.created ? LoadStatus::kCreated : LoadStatus::kLoaded;
}

namespace {

// Under the exclusive lock: reads the file as it is now into *now (with
// `room` spare), lets `change` rewrite it, and replaces the file with the
// result. The lock is let go on return.
Status RewriteLocked(const char* file_name, od_platform::Clock& clock,
                     std::size_t room, const FileChange& change,
                     std::string* now, Status* in_place) {
  OpenedFile opened = OpenAndRead(file_name, LockMode::kExclusive, clock, room,
                                  now);
  // Told by the name the store knows the file by; the cause as it came.
  const Status& read = opened.read;
  if (!read.ok()) {
    return {read.code(), std::string("cannot read ") + file_name, read.why(),
            read.error()};
  }
  const Status& open = opened.file.status;
  if (!opened.file) {
    if (open.code() == StatusCode::kBusy) return open;
    return {open.code(), "", od_platform::DescribeOpenProblem(file_name, open),
            open.error()};
  }
  std::string refused;
  if (!change(now, &refused)) return {StatusCode::kFailed, "", refused};
  return opened.file.file.ReplaceContents(*now, in_place);
}

}  // namespace

Status Save(const char* file_name, od_platform::Clock& clock,
            std::vector<prf>* table, int* count, profile_merge::Seen* seen,
            int* others, Status* in_place) {
  const std::span<const prf> in_use(table->data(),
                                    static_cast<std::size_t>(*count));
  const std::vector<profile_merge::Edit> edits =
      profile_merge::FindEdits(in_use, *seen);

  // Re-read under the exclusive lock: what other nodes saved since this
  // run last looked is kept.
  std::string now;
  Status status = RewriteLocked(
      file_name, clock, edits.size() * kRecord,
      [&](std::string* file, std::string* /*err*/) {
        if (others != nullptr) {
          *others = profile_merge::CountChangesSince(*seen, *file);
        }
        profile_merge::ApplyEdits(in_use, edits, *seen, file);
        return true;
      },
      &now, in_place);
  if (!status.ok()) return status;

  // The file holds the merge now; the table follows it. Edits are never
  // lost from here on, even if memory ran out: they are on disk.
  FillTable(now, /*service_kernel=*/false, table);
  *count = static_cast<int>(table->size() - 1);
  *seen = profile_merge::Summarize(now);
  return status;
}

Status Change(const char* file_name, od_platform::Clock& clock,
              const FileChange& change, Status* in_place) {
  std::string now;
  return RewriteLocked(file_name, clock, 0, change, &now, in_place);
}

}  // namespace profile_io
