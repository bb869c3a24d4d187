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
  profile_merge::Seen seen;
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

// The save's entry in the sysop's log, with the node: nodes share the log.
void LogSave(const std::string& what) {
  od_log_write(("Node " + std::to_string(od_control.od_node) + ": " +
                kFileName + " " + what)
                   .c_str());
}

std::string Merged(int others) {
  if (others <= 0) return "";
  return ", merged with " + std::to_string(others) + " other change" +
         (others == 1 ? "" : "s");
}

}  // namespace

void read_file() {
  record_count = 0;
  LoadedFile& loaded = Loaded();
  profile_io::LoadStatus status;
  try {
    status = profile_io::Load(kFileName, od_platform::SystemClock(), &profiles,
                              &loaded.seen);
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
    LogSave("not saved: it could not be read when the caller came in, so "
            "saving is off for this call");
    return;
  }
  int others = 0;
  od_platform::Status in_place;
  od_platform::Status status;
  try {
    status = profile_io::Save(kFileName, od_platform::SystemClock(), &profiles,
                              &record_count, &loaded.seen, &others, &in_place);
  } catch (const std::bad_alloc&) {
    status = od_platform::Status(od_platform::StatusCode::kFailed, "",
                                 "not enough memory");
  }
  EnsureSpareSlot();
  if (status.ok()) {
    loaded.last_save = SaveOutcome::kSaved;
    LogSave(in_place.ok() ? "saved" + Merged(others)
                          : "saved in place, not atomically" + Merged(others) +
                                ": " + in_place.message());
  } else if (status.code() == od_platform::StatusCode::kBusy) {
    loaded.last_save = SaveOutcome::kBusy;
    LogSave("not saved: another node held it for " +
            std::to_string(profile_io::kWaitSeconds) + " seconds");
  } else {
    loaded.last_save = SaveOutcome::kFailed;
    LogSave("not saved: " + status.message());
  }
}

SaveOutcome last_save_outcome() { return Loaded().last_save; }

void FreeProfileTable() {
  std::vector<prf>().swap(profiles);
  profile_merge::Seen().swap(Loaded().seen);
  Loaded().complete = false;
}
