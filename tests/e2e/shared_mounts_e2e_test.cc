// Doors on two machines sharing one door directory over a network file
// system, saving at once: every caller's edit is kept and the file stays
// whole. Two mounts of one volume stand in for the two machines (each mount
// has its own caches and its own handles, as another machine would).
//
// Runs where ZBX_SHARED_MOUNTS names the door directory as seen through two
// mounts ("/mnt/a/door:/mnt/b/door"); scripts/shared_mount_test.sh sets up a
// GlusterFS volume for it. Skipped, saying so, everywhere else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"

namespace {

using test_support::ParseProfiles;

constexpr int kNodes = 8;  // half on each mount
constexpr int kRounds = 5;
constexpr const char* kStored = "Your profile is stored.";

std::string PilotName(int node) { return "Pilot " + std::to_string(node); }
std::string LineFor(int round, int node) {
  return "round " + std::to_string(round) + " node " + std::to_string(node);
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The test reads through a mount too, so it meets the same stale handles
// as the doors: reopen and read again.
std::string ReadWhole(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    char buffer[64 * 1024];
    ssize_t n = -1;
    while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (fd >= 0) ::close(fd);
    if (n == 0) return bytes;
    ::usleep(20000);
  }
  ADD_FAILURE() << "cannot read " << path;
  return {};
}

// One caller on one node, whose door runs in `door_dir`.
class Node {
 public:
  Node(int number, const std::string& door_dir) : number_(number) {
    EXPECT_TRUE(door_.WriteFile("door.cfg", "DoorDir " + door_dir + "\n"));
  }

  // Up to the editor, with the first line typed. A fast link: output is
  // paced to the caller's speed, and the doors start one after another.
  void EnterEditor(int round) {
    ASSERT_TRUE(door_.Start({"-USERNAME", "Caller", std::to_string(number_),
                             "-B", "460800", "-P", "1", "-TIMELEFT", "30"}))
        << door_.error();
    ASSERT_TRUE(
        door_.WaitFor([&] { return door_.output().size() > 200; }, 10000))
        << Why("no splash");
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 10000))
        << Why("no title");
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("profile registry", 10000))
        << Why("no profile screen");
    ASSERT_TRUE(door_.Send("C"));
    ASSERT_TRUE(door_.ReadUntil("EDIT", 10000)) << Why("no editor");
    ASSERT_TRUE(door_.Send("x" + LineFor(round, number_) + "\r"));
    // Only what changes is sent, so the editor's prompt art is not sent
    // again: the line is taken once the caller's screen shows it.
    ASSERT_TRUE(door_.WaitFor(
        [&] {
          const std::string dump =
              test_support::DumpScreen(door_.caller_screen());
          return dump.find(LineFor(round, number_)) != std::string::npos;
        },
        10000))
        << Why("line not taken");
  }

  void Save() { ASSERT_TRUE(door_.Send("Q")); }

  // The caller's answer to the save, then out of the door.
  void ExpectStoredAndLeave() {
    // Other nodes' saves come first; the wait is the store's 10-11 s.
    if (!door_.ReadUntil(kStored, 20000)) {
      // The door logs why; its log is whole once it has left.
      door_.Send("\rq");
      door_.WaitExit(10000);
      ADD_FAILURE() << Why("not stored");
      return;
    }
    EXPECT_EQ(door_.output().find("not saved"), std::string::npos);
    EXPECT_EQ(door_.output().find("busy"), std::string::npos);
    ASSERT_TRUE(door_.Send("q"));
    const test_support::ExitResult result = door_.WaitExit(10000);
    EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result);
  }

 private:
  std::string Why(const char* what) {
    return std::string(what) + " on node " + std::to_string(number_) +
           "\nscreen:\n" + test_support::DumpScreen(door_.caller_screen()) +
           "stderr: " + door_.StderrLog() +
           "\nlog: " + door_.ReadFile("ZBX.LOG");
  }

  const int number_;
  test_support::DoorProcess door_;
};

TEST(SharedMountsE2eTest, DoorsOnTwoMachinesSavingAtOnceKeepEveryEdit) {
  const char* mounts = std::getenv("ZBX_SHARED_MOUNTS");
  if (mounts == nullptr || *mounts == '\0') {
    GTEST_SKIP() << "ZBX_SHARED_MOUNTS is not set: run "
                    "scripts/shared_mount_test.sh (root, FUSE, GlusterFS)";
  }
  const std::string both = mounts;
  const std::size_t colon = both.find(':');
  ASSERT_NE(colon, std::string::npos) << "ZBX_SHARED_MOUNTS=a:b";
  const std::string dirs[2] = {both.substr(0, colon), both.substr(colon + 1)};

  // The door directory, written through the first mount.
  std::string roster;
  for (int n = 0; n < kNodes; ++n) {
    roster += test_support::PlayerRecord(PilotName(n),
                                         "Caller " + std::to_string(n), n);
  }
  ASSERT_TRUE(WriteWhole(dirs[0] + "/player.lst", roster));
  ASSERT_TRUE(WriteWhole(dirs[0] + "/profile.lst", ""));
  for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                          "prline.ans", "prline2.ans"}) {
    std::filesystem::copy_file(
        std::string(ZBX_SOURCE_DIR) + "/assets/" + art, dirs[0] + "/" + art,
        std::filesystem::copy_options::overwrite_existing);
  }

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<Node>> nodes;
    for (int n = 0; n < kNodes; ++n) {
      nodes.push_back(std::make_unique<Node>(n, dirs[n % 2]));
      nodes.back()->EnterEditor(round);
      if (HasFatalFailure()) return;
    }
    for (auto& node : nodes) node->Save();  // all at once
    for (auto& node : nodes) node->ExpectStoredAndLeave();

    // Read through the other mount than the last saver may have used.
    const std::string file = ReadWhole(dirs[round % 2] + "/profile.lst");
    ASSERT_EQ(file.size() % 846, 0u) << "a torn file of " << file.size();
    const std::vector<prf> saved = ParseProfiles(file);
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kNodes));
    for (int n = 0; n < kNodes; ++n) {
      bool found = false;
      for (const prf& record : saved) {
        if (fixed_text::View(record.player_name) != PilotName(n)) continue;
        EXPECT_FALSE(found) << PilotName(n) << " stored twice";
        found = true;
        EXPECT_EQ(fixed_text::View(record.data[0].line), LineFor(round, n));
      }
      EXPECT_TRUE(found) << PilotName(n) << "'s profile is missing";
    }
  }
}

}  // namespace
