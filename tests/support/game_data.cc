/*
 * Builds game data in memory for tests and the demo, writes and reads it as raw bytes, and can
 * have a second process hold a file lock. Player records are filled field by field from the layout
 * table, and profiles pass through the record codec in both directions. The contents depend only
 * on the arguments, so the same seed gives the same bytes. WriteDemoData joins the builders to the
 * file writer, while LockHolder runs the fixture program and waits for its word that the lock is
 * held.
 */
#include "tests/support/game_data.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "data/player_record.h"
#include "fixed_text.h"

// POSIX leaves this declaration to the program; it hands the test's own environment to the spawned
// child.
extern char** environ;

namespace test_support {
namespace {

// The record must already have its full size, because the text is written straight into the
// field's bytes and the string does not grow.
void PutText(std::string* record, const player_record::Field& field,
             std::string_view text) {
  fixed_text::SetFull(
      std::span<char>(record->data() + field.offset,
                      static_cast<std::size_t>(field.width)),
      text);
}

// Numbers the game would store: small for 5-byte fields, larger otherwise.
std::string NumberFor(const player_record::Field& field, int seed) {
  // Mixing in the offset gives neighbouring fields different numbers. With seed 2 and offset 40,
  // (74 + 440) % 1000 = 514: a 5-byte field gets 14, a wider one 514500.
  const int base = (seed * 37 + field.offset * 11) % 1000;
  return std::to_string(field.width == 5 ? base % 100 : base * 1000 + 500);
}

}  // namespace

std::string DoorSysFor(std::string_view name) {
  const std::vector<std::string> lines = {
      "COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y",
      std::string(name), "Somewhere", "555 0100", "555 0100", "SECRET", "100",
      "5", "01/01/26", "1800", "30", "GR", "23", "Y", "", "", "01/01/99", "1",
      "Y", "0", "0", "0", "9999"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The seed must not be negative, since seed % 3 is used as an array index.
std::string PlayerRecord(std::string_view name, std::string_view bbs_name,
                         int seed) {
  static const char* const kWeapons[] = {"Ion Lance", "Pulse Rifle",
                                         "Plasma Saber"};
  static const char* const kArmors[] = {"Mesh Vest", "Hull Plate",
                                        "Flux Shield"};
  static const char* const kShips[] = {"Wandering Gull", "Rust Bucket",
                                       "Nightjar"};
  // Starts as zero bytes, and a field that is neither named below nor a number stays that way.
  std::string record(player_record::kRecordSize, '\0');
  for (const player_record::Field& field : player_record::kFields) {
    if (field.name == "name") {
      PutText(&record, field, name);
    } else if (field.name == "bbs_name") {
      PutText(&record, field, bbs_name);
    } else if (field.name == "weapon") {
      PutText(&record, field, kWeapons[seed % 3]);
    } else if (field.name == "armor") {
      PutText(&record, field, kArmors[seed % 3]);
    } else if (field.name == "ship_name") {
      PutText(&record, field, kShips[seed % 3]);
    } else if (field.kind == player_record::FieldKind::kNumber) {
      PutText(&record, field, NumberFor(field, seed));
    }
  }
  return record;
}

prf MakeProfile(std::string_view name, const std::vector<std::string>& text) {
  prf record{};
  fixed_text::SetFull(std::span<char>(record.player_name), name);
  // Lines beyond the shown count are dropped without notice, and missing ones stay empty because
  // the record starts zeroed.
  for (std::size_t k = 0;
       k < text.size() && k < std::size_t{profile_record::kShownLines}; ++k) {
    fixed_text::SetFull(std::span<char>(record.data[k].line), text[k]);
  }
  return record;
}

prf NumberedProfile(int n, std::string_view tag) {
  const std::string name = "Pilot " + std::to_string(n);
  std::vector<std::string> text;
  for (int k = 0; k < profile_record::kShownLines; ++k) {
    text.push_back(name + " line " + std::to_string(k) + std::string(tag));
  }
  return MakeProfile(name, text);
}

std::string ProfileBytes(const std::vector<prf>& records) {
  std::string bytes;
  for (const prf& record : records) profile_record::Encode(record, &bytes);
  return bytes;
}

std::vector<prf> ParseProfiles(std::string_view bytes) {
  std::vector<prf> records;
  const auto all = std::as_bytes(std::span<const char>(bytes));
  // Only whole records are read; a shorter remainder at the end is ignored.
  for (std::size_t at = 0; at + profile_record::kRecordSize <= bytes.size();
       at += profile_record::kRecordSize) {
    records.push_back(profile_record::Decode(all.subspan(at)));
  }
  return records;
}

// Gives a record as one line of text for comparing. Empty lines at the end are left out but those
// in between are kept, so "a", "", "b" under the name N gives N|a||b.
std::string Describe(const prf& record) {
  std::string out(fixed_text::View(record.player_name));
  int last = -1;
  for (int k = 0; k < profile_record::kShownLines; ++k) {
    if (record.data[k].line[0] != '\0') last = k;
  }
  for (int k = 0; k <= last; ++k) {
    out += '|';
    out += fixed_text::View(record.data[k].line);
  }
  return out;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The flush comes before the verdict because buffered bytes may fail only when they go out, for
  // instance on a full disk.
  return static_cast<bool>(out.flush());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DemoPlayerList() {
  struct Player {
    const char* name;
    const char* bbs_name;
  };
  static const Player kPlayers[] = {
      {"Captain Ashgrove", "Sysop"},   {"Vela Starling", "Nova Reyes"},
      {"Tin Whistle", "Kip Tanaka"},    {"Marrow Kade", "Ines Duarte"},
      {"Juniper Null", "Tobias Wren"},  {"Oksana Brightwater", "Lena Sokol"},
  };
  std::string bytes;
  int seed = 0;
  for (const Player& player : kPlayers) {
    // The seed goes up with each player, so the fourth gets the first one's weapon, armor and ship
    // again but different numbers.
    bytes += PlayerRecord(player.name, player.bbs_name, seed++);
  }
  return bytes;
}

std::vector<prf> DemoProfiles() {
  // Only four of the six listed players have a profile, so the demo also covers players without
  // one. The names are spelled as in DemoPlayerList.
  return {
      MakeProfile("Vela Starling",
                  {"Courier pilot on the outer station run.",
                   "Ship: `bright cyan on grey`Wandering Gull",
                   "held together with hope and hull tape.",
                   "",
                   "I run medicine to the outer stations and",
                   "trade jokes for fuel when the credits run dry.",
                   "",
                   "Looking for a navigator who can sing."}),
      MakeProfile("Tin Whistle",
                  {"Salvager. If it floats and nobody claims it,",
                   "it is mine by sundown.",
                   "",
                   "Ask me about the derelict near Kessel Drift.",
                   "--------========########========--------=======",
                   "Still owe Marrow forty credits. Not paying."}),
      MakeProfile("Marrow Kade",
                  {"Bounty hunter, retired. Mostly.",
                   "",
                   "My ship has more patches than hull plating.",
                   "Tin Whistle owes me forty credits."}),
      MakeProfile("Juniper Null",
                  {"Mapping the quiet sectors, one jump at a time.",
                   "Every star chart I sell is hand-checked.",
                   "",
                   "Favourite sound: a reactor idling smooth."}),
  };
}

bool WriteDemoData(const std::string& dir) {
  // A failure on the first file stops the second from being written.
  return WriteBytes(dir + "/player.lst", DemoPlayerList()) &&
         WriteBytes(dir + "/profile.lst", ProfileBytes(DemoProfiles()));
}

LockHolder::LockHolder(const std::string& path, const char* mode,
                       int millis) {
  int out[2];
  if (::pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe, which is how its "held" gets back here.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The argument array needs writable char pointers, so each argument is a local string that lives
  // until the spawn call returns.
  std::string binary = ZBX_FIXTURE_BINARY;
  std::string hold = "hold";
  std::string file = path;
  std::string how = mode;
  std::string time = std::to_string(millis);
  char* argv[] = {binary.data(), hold.data(), file.data(), how.data(),
                  time.data(), nullptr};
  if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ) !=
      0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end is closed by now, so a child that exits without printing makes the read
  // return 0 instead of blocking. The fifth byte keeps the text terminated.
  char said[5] = {};
  // The child prints only after it has the lock, so once this read succeeds the test can count on
  // the file being locked.
  held_ = pid_ > 0 && ::read(out[0], said, 4) == 4 &&
          std::string_view(said) == "held";
  ::close(out[0]);
}

LockHolder::~LockHolder() {
  // Waits out the child's remaining hold time and collects its exit status, so no zombie is left
  // and the lock is gone afterwards.
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

}  // namespace test_support
