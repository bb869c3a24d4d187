// Several nodes on one profile.lst, as real processes: simultaneous saves
// lose nobody's edit, and a save killed at any moment leaves a whole file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_io.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"

namespace {

using test_support::Describe;
using test_support::NumberedProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::TempDir;

constexpr char kFile[] = "profile.lst";
constexpr int kNodes = 8;
constexpr int kStored = 12;

prf EditedBy(int node) {
  prf record = NumberedProfile(node);
  fixed_text::Assign(record.data[0].line, "edited on node " +
                                              std::to_string(node));
  return record;
}

// Node `node` loads, waits for `go`, then saves: even nodes edit stored
// profile `node`, odd nodes add a profile of their own. Exit 0 = saved.
[[noreturn]] void RunNode(int node, int ready_fd, int go_fd) {
  std::vector<prf> table;
  profile_merge::Seen seen;
  auto& clock = od_platform::SystemClock();
  if (profile_io::Load(kFile, clock, &table, &seen) !=
      profile_io::LoadStatus::kLoaded) {
    _exit(2);
  }
  int count = static_cast<int>(table.size()) - 1;
  if (node % 2 == 0) {
    table[static_cast<std::size_t>(node)] = EditedBy(node);
  } else {
    table[static_cast<std::size_t>(count)] = NumberedProfile(100 + node);
    ++count;
  }
  char byte = 'r';
  if (::write(ready_fd, &byte, 1) != 1) _exit(3);
  if (::read(go_fd, &byte, 1) != 0) _exit(4);  // EOF is the start signal
  _exit(profile_io::Save(kFile, clock, &table, &count, &seen).ok()
            ? 0
            : 1);
}

TEST(NodesSlowTest, SimultaneousSavesKeepEveryNodesEdit) {
  TempDir dir;
  dir.Enter();
  std::vector<prf> stored;
  for (int n = 0; n < kStored; ++n) stored.push_back(NumberedProfile(n));
  ASSERT_TRUE(dir.Write(kFile, ProfileBytes(stored)));

  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      RunNode(node, ready[1], go[0]);
    }
    nodes.push_back(pid);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char byte;
  int loaded = 0;
  while (loaded < kNodes && ::read(ready[0], &byte, 1) == 1) ++loaded;
  ::close(go[1]);  // all nodes go at once
  ::close(ready[0]);
  for (pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "node process status " << status;
  }
  ASSERT_EQ(loaded, kNodes);

  std::vector<std::string> got;
  for (const prf& r : ParseProfiles(dir.Read(kFile))) {
    got.push_back(Describe(r));
  }
  EXPECT_EQ(dir.Read(kFile).size() % 846, 0u);
  // Stored profiles keep their places; the added ones follow, in the order
  // the saves happened to take.
  std::vector<std::string> expected;
  for (int n = 0; n < kStored; ++n) {
    expected.push_back(Describe(n < kNodes && n % 2 == 0 ? EditedBy(n)
                                                         : NumberedProfile(n)));
  }
  ASSERT_EQ(got.size(), kStored + kNodes / 2);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + kStored),
            expected);
  std::vector<std::string> added(got.begin() + kStored, got.end());
  std::sort(added.begin(), added.end());
  std::vector<std::string> expected_added;
  for (int node = 1; node < kNodes; node += 2) {
    expected_added.push_back(Describe(NumberedProfile(100 + node)));
  }
  std::sort(expected_added.begin(), expected_added.end());
  EXPECT_EQ(added, expected_added);
}

// Every record says "A" or every record says "B".
std::vector<prf> Version(char v) {
  std::vector<prf> records;
  for (int n = 0; n < 20; ++n) {
    prf r = NumberedProfile(n);
    for (auto& entry : r.data) entry.line[0] = v;
    records.push_back(r);
  }
  return records;
}

// Saves A, B, A, ... for ever: each save rewrites every record.
[[noreturn]] void SaveForever() {
  auto& clock = od_platform::SystemClock();
  for (;;) {
    std::vector<prf> table;
    profile_merge::Seen seen;
    if (profile_io::Load(kFile, clock, &table, &seen) !=
        profile_io::LoadStatus::kLoaded) {
      _exit(2);
    }
    const char next = table[0].data[0].line[0] == 'A' ? 'B' : 'A';
    const std::vector<prf> wanted = Version(next);
    std::copy(wanted.begin(), wanted.end(), table.begin());
    int count = static_cast<int>(wanted.size());
    (void)profile_io::Save(kFile, clock, &table, &count, &seen);
  }
}

TEST(NodesSlowTest, KilledSaveLeavesTheOldOrTheNewFile) {
  TempDir dir;
  dir.Enter();
  const std::string a = ProfileBytes(Version('A'));
  const std::string b = ProfileBytes(Version('B'));
  ASSERT_TRUE(dir.Write(kFile, a));
  std::mt19937 random(301);
  std::uniform_int_distribution<int> delay_us(0, 15000);
  int saw_a = 0, saw_b = 0;
  for (int round = 0; round < 150; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) SaveForever();
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "saver ended by itself: " << status;
    const std::string now = dir.Read(kFile);
    ASSERT_TRUE(now == a || now == b)
        << "round " << round << ": a torn file of " << now.size() << " bytes";
    (now == a ? saw_a : saw_b)++;
  }
  // Kills landed both before and after completed saves.
  EXPECT_GT(saw_a, 0);
  EXPECT_GT(saw_b, 0);
}

}  // namespace
