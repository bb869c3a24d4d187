// zbx-profiles beside doors that keep saving on other nodes: every tool
// change lands, no door's edit is lost, and the file is never torn.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_io.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"

namespace {

using test_support::Describe;
using test_support::MakeProfile;
using test_support::NumberedProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::TempDir;

constexpr char kFile[] = "profile.lst";
constexpr int kDoors = 4;
constexpr int kStored = 12;

prf EditedBy(int node, int round) {
  prf record = NumberedProfile(node);
  fixed_text::Assign(record.data[0].line, "node " + std::to_string(node) +
                                              " round " + std::to_string(round));
  return record;
}

bool Stopped(int stop_fd) {
  pollfd p{stop_fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;  // EOF: the test closed its end
}

// A door on node `node`: loads once, then edits its own profile and saves,
// again and again, as a caller who keeps leaving the editor would, until
// told to stop. Its last round goes into "done.<node>".
[[noreturn]] void RunDoor(int node, int stop_fd) {
  auto& clock = od_platform::SystemClock();
  std::vector<prf> table;
  profile_merge::Seen seen;
  if (profile_io::Load(kFile, clock, &table, &seen) !=
      profile_io::LoadStatus::kLoaded) {
    _exit(2);
  }
  const std::string own = "Pilot " + std::to_string(node);
  int round = 0;
  for (;; ++round) {
    const bool last = Stopped(stop_fd);
    int count = static_cast<int>(table.size()) - 1;
    bool found = false;
    for (int j = 0; j < count; ++j) {  // by name, as the editor finds it
      if (fixed_text::View(table[j].player_name) == own) {
        table[j] = EditedBy(node, round);
        found = true;
      }
    }
    if (!found) _exit(3);
    if (!profile_io::Save(kFile, clock, &table, &count, &seen).ok()) _exit(4);
    if (last) break;
    ::usleep(1000);
  }
  if (!test_support::WriteBytes("done." + std::to_string(node),
                                std::to_string(round))) {
    _exit(5);
  }
  _exit(0);
}

// Runs the tool binary on the current directory, with `input` on its
// standard input; its output goes to tool.log. Returns the exit status.
int Tool(const std::vector<std::string>& args, const std::string& input = "") {
  int in[2];
  if (::pipe(in) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int log = ::open("tool.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(in[0], 0);
    ::close(in[1]);
    ::dup2(log, 1);
    ::dup2(log, 2);
    std::vector<char*> argv{const_cast<char*>(ZBX_PROFILES_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ZBX_PROFILES_BINARY, argv.data());
    _exit(127);
  }
  ::close(in[0]);
  const bool fed = ::write(in[1], input.data(), input.size()) ==
                   static_cast<ssize_t>(input.size());
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return fed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProfilesToolSlowTest, ChangesBesideSavingDoorsLoseNothing) {
  TempDir dir;
  dir.Enter();
  std::vector<prf> stored;
  for (int n = 0; n < kStored; ++n) stored.push_back(NumberedProfile(n));
  ASSERT_TRUE(dir.Write(kFile, ProfileBytes(stored)));
  const prf imported = MakeProfile("Pilot 10", {"imported over the old one"});
  const prf newcomer = MakeProfile("Newcomer", {"fresh"});
  ASSERT_TRUE(dir.Write("import.txt",
                        "profile\nname \"Pilot 10\"\n"
                        "line 1 \"imported over the old one\"\nend\n"
                        "profile\nname \"Newcomer\"\nline 1 \"fresh\"\nend\n"));

  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const auto started = std::chrono::steady_clock::now();
  std::vector<pid_t> doors;
  for (int node = 0; node < kDoors; ++node) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(stop[1]);
      RunDoor(node, stop[0]);
    }
    doors.push_back(pid);
  }
  ::close(stop[0]);

  // The sysop's changes while the doors save; a check between each sees a
  // whole, consistent file every time.
  const std::vector<std::vector<std::string>> changes = {
      {"remove", "Pilot 8"},
      {"rename", "Pilot 9", "Renamed 9"},
      {"import", "--replace", "import.txt"},
      {"remove", "Pilot 11", "--index", "11"},
  };
  for (const auto& change : changes) {
    EXPECT_EQ(Tool({"check"}), 0) << dir.Read("tool.log");
    EXPECT_EQ(Tool(change), 0) << change[0] << "\n" << dir.Read("tool.log");
  }
  // Checks go on for a while whatever the machine's speed: the doors' round
  // count below must not depend on how soon the tool gets the lock.
  for (int k = 0; k < 3 || std::chrono::steady_clock::now() - started <
                               std::chrono::seconds(2);
       ++k) {
    EXPECT_EQ(Tool({"check"}), 0) << dir.Read("tool.log");
  }
  ::close(stop[1]);
  for (const pid_t pid : doors) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "door status " << status;
  }

  std::vector<std::string> expected;
  for (int n = 0; n < 8; ++n) {
    if (n >= kDoors) {
      expected.push_back(Describe(NumberedProfile(n)));
      continue;
    }
    const int round = std::stoi("0" + dir.Read("done." + std::to_string(n)));
    // The doors kept saving all through the sysop's changes.
    EXPECT_GT(round, 20) << "node " << n;
    expected.push_back(Describe(EditedBy(n, round)));
  }
  prf renamed = NumberedProfile(9);
  fixed_text::SetFull(std::span<char>(renamed.player_name), "Renamed 9");
  expected.push_back(Describe(renamed));
  expected.push_back(Describe(imported));
  expected.push_back(Describe(newcomer));

  const std::string file = dir.Read(kFile);
  EXPECT_EQ(file.size() % 846, 0u);
  std::vector<std::string> got;
  for (const prf& r : ParseProfiles(file)) got.push_back(Describe(r));
  EXPECT_EQ(got, expected);
}

TEST(ProfilesToolSlowTest, ImportReadsJsonFromStandardInput) {
  TempDir dir;
  dir.Enter();
  const std::vector<prf> store = {
      MakeProfile(std::string(30, 'N'), {std::string(48, 'x'), "caf\x82 \xb0"}),
      MakeProfile("Ana", {"`bright red`hi"})};
  const std::string json =
      "[{\"name\": \"" + std::string(30, 'N') + "\", \"lines\": [\"" +
      std::string(48, 'x') + "\", \"caf\u00e9 \u2591\"]},\n"
      " {\"name\": \"Ana\", \"lines\": [\"`bright red`hi\"]}]\n";
  ASSERT_EQ(Tool({"import", "-"}, json), 0) << dir.Read("tool.log");
  EXPECT_EQ(dir.Read(kFile), ProfileBytes(store));
}

}  // namespace
