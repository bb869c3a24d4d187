#include "data/roster.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "data/globals.h"
#include "data/open_exclusive.h"
#include "data/player_record.h"
#include "data/wait_for_enter.h"
#include "fixed_text.h"
#include "od_kit.h"
#include "od_platform.h"

namespace {

constexpr std::size_t kRecord = player_record::kRecordSize;

// The roster table: player.lst's whole records, back to back, sized to the
// file. Empty when the file cannot be opened; on a read error, the whole
// records read before it.
void ReadRoster(od_platform::FileBytes* table) {
  GuardedFile file = OpenExclusiveFile("player.lst", "rb", 10);
  if (!file) return;
  (void)file.ReadAll(table);
  // A trailing piece shorter than a record is not a player.
  table->resize(table->size() / kRecord * kRecord);
}

}  // namespace

bool IsCallersRecord(std::span<const std::byte> record, std::string_view key) {
  // A caller the BBS gave no name is nobody's player: an empty key would
  // otherwise take over a blank roster slot and its profile.
  return !key.empty() && fixed_text::EqualIgnoringAsciiCase(
                             key, player_record::BbsName(record));
}

bool RosterHoldsCaller(const std::string& dir, std::string_view user_name,
                       std::string* about) {
  const std::string path = od_platform::ResolveDosName(dir, "player.lst");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *about = "player.lst cannot be opened (" +
             std::string(std::strerror(errno)) +
             "), so no caller has a character; put the game's player.lst in "
             "the door directory";
    return false;
  }
  std::string table;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    table.append(buffer, n);
  }
  std::fclose(f);
  const auto bytes = std::as_bytes(std::span<const char>(table));
  const std::size_t count = table.size() / kRecord;
  for (std::size_t k = 0; k < count; ++k) {
    const auto record = bytes.subspan(k * kRecord, kRecord);
    if (IsCallersRecord(record, user_name)) {
      *about = "the caller plays \"" +
               std::string(player_record::Name(record)) + "\" (record " +
               std::to_string(k + 1) + " of " + std::to_string(count) +
               " in player.lst)";
      return true;
    }
  }
  *about = "the caller \"" + std::string(user_name) +
           "\" has no character in player.lst (" + std::to_string(count) +
           " players, matched by BBS name), so the door would only say so; "
           "check the name the BBS passes and that this is the game's "
           "player.lst";
  return false;
}

void r_player_file() {
  record_count = 0;
  od_platform::FileBytes table;
  try {
    ReadRoster(&table);
  } catch (const std::bad_alloc&) {
    table = od_platform::FileBytes();
    od_printf("\n\rNot enough memory for Player.lst");
    WaitForEnter();
  }
  const std::size_t count = table.size() / kRecord;
  // One kernel call per record read: a long roster never stalls the
  // carrier and time checks.
  for (std::size_t k = 0; k < count; ++k) {
    od_kernel();
    ++record_count;
  }

  const std::string_view key = fixed_text::View(door_sys_name);
  if (key.empty()) return;
  const auto bytes = std::as_bytes(std::span<const char>(table.view()));
  for (std::size_t k = 0; k < count; ++k) {
    od_kernel();
    const auto record = bytes.subspan(k * kRecord, kRecord);
    if (IsCallersRecord(record, key)) {
      playerfound = 1;
      fixed_text::Assign(current.name, player_record::Name(record));
      fixed_text::Assign(current.bbs_name, player_record::BbsName(record));
      od_kernel();
      break;
    }
    playerfound = 0;
  }
}
