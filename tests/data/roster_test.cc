// The roster lookup against player.lst files built for each case.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/globals.h"
#include "data/player_record.h"
#include "data/profile_store.h"
#include "data/roster.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"

namespace {

using test_support::PlayerRecord;
using test_support::TempDir;

// Builds rosters as raw bytes, runs the lookup on them and compares what it leaves in the globals.
// Player rows become player.lst records, RunLookup writes them, resets the globals, calls
// r_player_file and copies the outcome into a Lookup. The lookup takes no path, so each test
// enters its own temporary directory before the first run.
struct Player {
  std::string name;
  std::string bbs_name;
};

std::string Roster(const std::vector<Player>& players) {
  std::string bytes;
  for (const Player& p : players) bytes += PlayerRecord(p.name, p.bbs_name);
  return bytes;
}

// `count` filler players, then `last` at index `count`.
std::string RosterEndingWith(int count, const Player& last) {
  // A count of 100 gives Filler 0 to Filler 99 and then `last`, which is record 101 counting from
  // one.
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    bytes += PlayerRecord("Filler " + std::to_string(k),
                          "Caller " + std::to_string(k), k);
  }
  return bytes + PlayerRecord(last.name, last.bbs_name);
}

struct Lookup {
  // True just when playerfound is exactly 1; another value reads as not found.
  bool found;
  std::string name;  // current.name
  std::string bbs_name;
  int records;
};

// A null roster writes nothing, so the lookup meets whatever the test has put in the directory, or
// no file. An empty string does write a file, of zero bytes.
Lookup RunLookup(const TempDir& dir, const std::string* roster,
                 std::string_view caller) {
  if (roster != nullptr) {
    EXPECT_TRUE(dir.Write("player.lst", *roster));
  }
  // The globals outlive a run. Without this reset, a case that expects no match could see the name
  // found by the case before it.
  current = on_line_player{};
  playerfound = 0;
  // No case expects -1, so a lookup that never set the count would fail even where 0 is expected.
  record_count = -1;
  fixed_text::Assign(door_sys_name, caller);
  r_player_file();
  return Lookup{playerfound == 1, std::string(fixed_text::View(current.name)),
                std::string(fixed_text::View(current.bbs_name)), record_count};
}

struct Case {
  const char* what;
  std::string roster;
  std::string caller;
  Lookup expected;
};

TEST(RosterLookup, FindsTheCallerByBbsName) {
  TempDir dir;
  dir.Enter();
  // The two bytes differ only as letter case in CP437, so a lookup that folded case beyond A-Z
  // would wrongly match them.
  const std::string cp437_e_acute = "Ren\x82";   // lower-case é
  const std::string cp437_E_acute = "REN\x90";   // upper-case É
  const std::string partial =
      PlayerRecord("Ghost", "Trailing Caller").substr(0, 100);
  // The expected count covers the whole file, not the position of the match: "twin" matches the
  // second record, yet 3 are counted.
  const std::vector<Case> cases = {
      {"exact", Roster({{"Vela", "Nova Reyes"}}), "Nova Reyes",
       {true, "Vela", "Nova Reyes", 1}},
      {"A-Z without case", Roster({{"Vela", "Nova Reyes"}}), "nOVA rEYES",
       {true, "Vela", "Nova Reyes", 1}},
      {"bytes 128-255 equal", Roster({{"Ren", cp437_e_acute}}), cp437_e_acute,
       {true, "Ren", cp437_e_acute, 1}},
      {"bytes 128-255 have no case", Roster({{"Ren", cp437_e_acute}}),
       cp437_E_acute, {false, "", "", 1}},
      {"caller's trailing space", Roster({{"Vela", "Nova Reyes"}}),
       "Nova Reyes ", {false, "", "", 1}},
      {"record's trailing space", Roster({{"Vela", "Nova Reyes "}}),
       "Nova Reyes", {false, "", "", 1}},
      {"first match wins",
       Roster({{"Kip", "Someone"}, {"First", "Twin"}, {"Second", "TWIN"}}),
       "twin", {true, "First", "Twin", 3}},
      {"empty file", "", "Nova Reyes", {false, "", "", 0}},
      {"a caller without a name takes no blank slot",
       Roster({{"Ghost", ""}, {"Vela", "Nova Reyes"}}), "", {false, "", "", 2}},
      {"3 records and a piece that holds the caller",
       Roster({{"A", "Alpha"}, {"B", "Bravo"}, {"C", "Charlie"}}) + partial,
       "Trailing Caller", {false, "", "", 3}},
      {"3 records and a piece, found in the third",
       Roster({{"A", "Alpha"}, {"B", "Bravo"}, {"C", "Charlie"}}) + partial,
       "charlie", {true, "C", "Charlie", 3}},
      {"name filling its 31 bytes keeps 30",
       Roster({{std::string(31, 'N'), "Full Name"}}), "Full Name",
       {true, std::string(30, 'N'), "Full Name", 1}},
      {"record 101", RosterEndingWith(100, {"Late", "Latecomer"}), "Latecomer",
       {true, "Late", "Latecomer", 101}},
      {"record 5,000", RosterEndingWith(4999, {"Last", "Last One"}),
       "last one", {true, "Last", "Last One", 5000}},
  };
  for (const Case& c : cases) {
    // The cases share one directory, so each write must replace the previous roster entirely: the
    // empty file follows a roster of three and expects 0.
    const Lookup got = RunLookup(dir, &c.roster, c.caller);
    EXPECT_EQ(got.found, c.expected.found) << c.what;
    EXPECT_EQ(got.name, c.expected.name) << c.what;
    EXPECT_EQ(got.bbs_name, c.expected.bbs_name) << c.what;
    EXPECT_EQ(got.records, c.expected.records) << c.what;
  }
}

TEST(RosterLookup, MissingOrUnreadableRosterIsNotFound) {
  TempDir dir;
  dir.Enter();
  Lookup got = RunLookup(dir, nullptr, "Nova Reyes");
  EXPECT_FALSE(got.found);
  EXPECT_EQ(got.records, 0);
  // A directory in the roster's place is not a file to read.
  ASSERT_TRUE(std::filesystem::create_directory(dir.Path("player.lst")));
  // Null again, because writing a roster here would collide with the directory of that name.
  got = RunLookup(dir, nullptr, "Nova Reyes");
  EXPECT_FALSE(got.found);
  EXPECT_EQ(got.records, 0);
}

TEST(RosterLookup, DosNameFindsUpperCaseFile) {
  TempDir dir;
  dir.Enter();
  // On a case-sensitive file system this is the only roster present, so a match proves that the
  // lookup ignores the case of the file name.
  ASSERT_TRUE(dir.Write("PLAYER.LST", Roster({{"Vela", "Nova Reyes"}})));
  const Lookup got = RunLookup(dir, nullptr, "Nova Reyes");
  EXPECT_TRUE(got.found);
  EXPECT_EQ(got.name, "Vela");
}

}  // namespace
