// Waiting for a file another process holds: a real second process keeps
// the lock for 3 s (the open goes through after it) or 12 s (the open gives
// up after 10 to 11 s). Slow by nature; ctest runs them side by side.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/globals.h"
#include "data/open_exclusive.h"
#include "data/player_record.h"
#include "data/profile_io.h"
#include "data/profile_store.h"
#include "data/roster.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tests/support/status_print.h"

namespace {

using test_support::LockHolder;
using test_support::NumberedProfile;
using test_support::ProfileBytes;
using test_support::TempDir;

// The steady clock is not moved by changes to the system time, and a double keeps fractions, so
// bounds such as 2.5 s can be compared directly.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       start)
      .count();
}

TEST(HeldFileSlowTest, LoadGoesThroughWhenTheWriterLetsGo) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes({NumberedProfile(1)})));
  LockHolder writer(dir.Path("profile.lst"), "exclusive", 3000);
  // The timer must not start until the lock is known to be held. Otherwise Load could get in first
  // and the lower bound would fail.
  ASSERT_TRUE(writer.held());
  const auto start = std::chrono::steady_clock::now();
  std::vector<prf> table;
  profile_merge::Seen seen;
  EXPECT_EQ(profile_io::Load("profile.lst", od_platform::SystemClock(), &table,
                             &seen),
            profile_io::LoadStatus::kLoaded);
  const double waited = SecondsSince(start);
  // The hold is 3 s, but the timer starts a little after it began, so 2.5 leaves room for the part
  // already used up. The upper bound stays well below the ten seconds at which an open gives up.
  EXPECT_GT(waited, 2.5);
  EXPECT_LT(waited, 5.0);
  // One stored profile plus the blank spare slot that Load leaves at the end.
  EXPECT_EQ(table.size(), 2u);
}

TEST(HeldFileSlowTest, SaveGoesThroughWhenTheReaderLetsGo) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes({NumberedProfile(1)})));
  // The table is loaded while the file is still free, so only write_file has to wait. The new
  // profile goes into the spare slot at record_count, and the count is raised to include it.
  read_file();
  profiles[static_cast<std::size_t>(record_count)] = NumberedProfile(2);
  ++record_count;
  // A shared lock is enough to hold up the save, which needs the file to itself.
  LockHolder reader(dir.Path("profile.lst"), "shared", 3000);
  ASSERT_TRUE(reader.held());
  const auto start = std::chrono::steady_clock::now();
  write_file();
  const double waited = SecondsSince(start);
  EXPECT_GT(waited, 2.5);
  EXPECT_LT(waited, 5.0);
  EXPECT_EQ(dir.Read("profile.lst"),
            ProfileBytes({NumberedProfile(1), NumberedProfile(2)}));
  FreeProfileTable();
}

TEST(HeldFileSlowTest, RosterLookupWaitsForTheGame) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("player.lst",
                        test_support::PlayerRecord("Vela", "Nova Reyes")));
  LockHolder game(dir.Path("player.lst"), "exclusive", 3000);
  ASSERT_TRUE(game.held());
  fixed_text::Assign(door_sys_name, "Nova Reyes");
  // This is a global, so it is cleared first: a 1 afterwards can only come from this lookup.
  playerfound = 0;
  const auto start = std::chrono::steady_clock::now();
  r_player_file();
  EXPECT_GT(SecondsSince(start), 2.5);
  EXPECT_EQ(playerfound, 1);
  EXPECT_EQ(fixed_text::View(current.name), "Vela");
}

TEST(HeldFileSlowTest, OpenGivesUpAfterTenToElevenSeconds) {
  TempDir dir;
  dir.Enter();
  const std::string bytes = ProfileBytes({NumberedProfile(1)});
  ASSERT_TRUE(dir.Write("profile.lst", bytes));
  // The 12 s hold outlasts the longest wait accepted below, so a release cannot let the open
  // through.
  LockHolder writer(dir.Path("profile.lst"), "exclusive", 12000);
  ASSERT_TRUE(writer.held());
  const auto start = std::chrono::steady_clock::now();
  ExclusiveFile file = OpenExclusiveFile("profile.lst", "wb", 10);
  const double waited = SecondsSince(start);
  EXPECT_FALSE(file);
  EXPECT_EQ(file.status, od_platform::StatusCode::kBusy);
  EXPECT_GE(waited, 9.95);
  EXPECT_LE(waited, 11.3);
  EXPECT_EQ(dir.Read("profile.lst"), bytes);  // a writing open empties nothing
}

}  // namespace
