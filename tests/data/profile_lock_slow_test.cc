// Waiting for a file another process holds: a real second process keeps
// the lock for 3 s (the open goes through after it) or 12 s (the open gives
// up after 10 to 11 s). Slow by nature; ctest runs them side by side.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/player_record.h"
#include "data/profile_io.h"
#include "data/profile_store.h"
#include "data/roster.h"
#include "door/globals.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"

extern char** environ;

namespace {

using test_support::GameDir;
using test_support::NumberedProfile;
using test_support::ProfileBytes;

// Another node: zbx_fixture holding `file` locked for `millis`.
class Holder final {
 public:
  Holder(const std::string& file, const char* mode, int millis) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string ms = std::to_string(millis);
    std::vector<char*> argv = {const_cast<char*>(ZBX_FIXTURE_BINARY),
                               const_cast<char*>("hold"),
                               const_cast<char*>(file.c_str()),
                               const_cast<char*>(mode),
                               const_cast<char*>(ms.c_str()), nullptr};
    if (posix_spawn(&pid_, ZBX_FIXTURE_BINARY, &actions, nullptr, argv.data(),
                    environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char said[5] = {};
    held_ = pid_ > 0 && ::read(out[0], said, 4) == 4 &&
            std::string(said) == "held";
    ::close(out[0]);
  }
  ~Holder() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       start)
      .count();
}

TEST(HeldFileSlowTest, LoadGoesThroughWhenTheWriterLetsGo) {
  GameDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes({NumberedProfile(1)})));
  Holder writer(dir.Path("profile.lst"), "exclusive", 3000);
  ASSERT_TRUE(writer.held());
  const auto start = std::chrono::steady_clock::now();
  std::vector<prf> table;
  std::string seen;
  EXPECT_EQ(profile_io::Load("profile.lst", od_platform::SystemClock(), &table,
                             &seen),
            profile_io::LoadStatus::kLoaded);
  const double waited = SecondsSince(start);
  EXPECT_GT(waited, 2.5);
  EXPECT_LT(waited, 5.0);
  EXPECT_EQ(table.size(), 2u);
}

TEST(HeldFileSlowTest, SaveGoesThroughWhenTheReaderLetsGo) {
  GameDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes({NumberedProfile(1)})));
  read_file();
  profiles[static_cast<std::size_t>(record_count)] = NumberedProfile(2);
  ++record_count;
  Holder reader(dir.Path("profile.lst"), "shared", 3000);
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
  GameDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("player.lst",
                        test_support::PlayerRecord("Vela", "Nova Reyes")));
  Holder game(dir.Path("player.lst"), "exclusive", 3000);
  ASSERT_TRUE(game.held());
  fixed_text::Assign(door_sys_name, "Nova Reyes");
  playerfound = 0;
  const auto start = std::chrono::steady_clock::now();
  r_player_file();
  EXPECT_GT(SecondsSince(start), 2.5);
  EXPECT_EQ(playerfound, 1);
  EXPECT_EQ(fixed_text::View(current.name), "Vela");
}

TEST(HeldFileSlowTest, OpenGivesUpAfterTenToElevenSeconds) {
  GameDir dir;
  dir.Enter();
  const std::string bytes = ProfileBytes({NumberedProfile(1)});
  ASSERT_TRUE(dir.Write("profile.lst", bytes));
  Holder writer(dir.Path("profile.lst"), "exclusive", 12000);
  ASSERT_TRUE(writer.held());
  const auto start = std::chrono::steady_clock::now();
  ExclusiveFile file = OpenExclusiveFile("profile.lst", "wb", 10);
  const double waited = SecondsSince(start);
  EXPECT_FALSE(file);
  EXPECT_EQ(file.status, od_platform::OpenStatus::kDenied);
  EXPECT_GE(waited, 9.95);
  EXPECT_LE(waited, 11.3);
  EXPECT_EQ(dir.Read("profile.lst"), bytes);  // a writing open empties nothing
}

}  // namespace
