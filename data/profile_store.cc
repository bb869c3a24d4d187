// The profile table and the program's load and save calls, wrapped around
// profile_io.
#include "data/profile_store.h"

#include <algorithm>
#include <new>
#include <string>

#include "data/globals.h"
#include "data/profile_io.h"
#include "od_kit.h"

namespace {

constexpr char kFileName[] = "profile.lst";

// What this run last read or wrote of profile.lst, and whether the table
// holds all of it. Lives beside `profiles`, from read_file to
// FreeProfileTable; it is how write_file tells this run's edits apart.
struct LoadedFile {
  std::string bytes;
  bool complete = false;
  SaveOutcome last_save = SaveOutcome::kSaved;
};

LoadedFile& Loaded() {
  static LoadedFile loaded;
  return loaded;
}

// The editor builds a new profile at index record_count.
void EnsureSpareSlot() {
  record_count = std::clamp<int>(record_count, 0,
                                 static_cast<int>(profiles.size()));
  profiles.resize(static_cast<std::size_t>(record_count) + 1);
  profiles[static_cast<std::size_t>(record_count)] = prf{};
}

}  // namespace

void read_file() {
  record_count = 0;
  LoadedFile& loaded = Loaded();
  profile_io::LoadStatus status;
  try {
    status = profile_io::Load(kFileName, od_platform::SystemClock(), &profiles,
                              &loaded.bytes);
  } catch (const std::bad_alloc&) {
    FreeProfileTable();
    od_printf("\n\rNot enough memory for profile.lst");
    od_exit(0, false);
  }
  record_count = static_cast<int>(profiles.size()) - 1;
  loaded.complete = profile_io::TableIsComplete(status);
}

void write_file() {
  LoadedFile& loaded = Loaded();
  record_count = std::clamp<int>(record_count, 0,
                                 static_cast<int>(profiles.size()));
  if (!loaded.complete) {
    EnsureSpareSlot();
    loaded.last_save = SaveOutcome::kNotLoaded;
    return;
  }
  std::string err;
  profile_io::SaveStatus status;
  try {
    status = profile_io::Save(kFileName, od_platform::SystemClock(), &profiles,
                              &record_count, &loaded.bytes, &err);
  } catch (const std::bad_alloc&) {
    status = profile_io::SaveStatus::kFailed;
  }
  EnsureSpareSlot();
  switch (status) {
    case profile_io::SaveStatus::kSaved:
      loaded.last_save = SaveOutcome::kSaved;
      break;
    case profile_io::SaveStatus::kBusy:
      loaded.last_save = SaveOutcome::kBusy;
      break;
    case profile_io::SaveStatus::kFailed:
      loaded.last_save = SaveOutcome::kFailed;
      break;
  }
}

SaveOutcome last_save_outcome() { return Loaded().last_save; }

void FreeProfileTable() {
  std::vector<prf>().swap(profiles);
  std::string().swap(Loaded().bytes);
  Loaded().complete = false;
}
