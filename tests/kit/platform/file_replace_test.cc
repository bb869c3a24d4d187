// Whose file a replace leaves behind: nodes run as different users of one
// group, and a directory may refuse new files. These need root, to act as
// those users and to make a directory refuse new entries.
#include "kit/platform/file_replace.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "od_platform.h"
#include "tests/support/refusing_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/status_print.h"

namespace {

using od_platform::LockedFile;
using od_platform::LockMode;
using od_platform::StatusCode;
using test_support::RefusingDir;
using test_support::TempDir;

constexpr gid_t kNodesGroup = 4242;  // every node's user is in it

struct User {
  uid_t uid;
  gid_t primary;
  bool in_nodes_group;
};
constexpr User kNodeA = {1000, 2000, true};
constexpr User kNodeB = {1001, 3000, true};
constexpr User kStranger = {1002, 5000, false};

// How SaveAs's child ended its save.
constexpr int kRenamed = 0;
constexpr int kInPlace = 1;
constexpr int kFailed = 2;

struct Stat {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  ino_t ino = 0;
};

Stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777),
          st.st_ino};
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as node users";
    ASSERT_TRUE(scratch_.ok());
    ASSERT_EQ(::chmod(scratch_.path().c_str(), 0711), 0);
    dir_ = scratch_.Path("door");
    file_ = dir_ + "/profile.lst";
  }

  // The door directory and its store: owned by node A, in the nodes' group.
  void MakeStore(mode_t dir_mode, mode_t file_mode) {
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    ASSERT_EQ(::chown(dir_.c_str(), 0, kNodesGroup), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), dir_mode), 0);
    scratch_.Write("door/profile.lst", "first");
    ASSERT_EQ(::chown(file_.c_str(), kNodeA.uid, kNodesGroup), 0);
    ASSERT_EQ(::chmod(file_.c_str(), file_mode), 0);
  }

  // Saves `contents` as `user` in a child process. The outcome, or -1 when
  // the child could not open the file.
  int SaveAs(const User& user, const std::string& contents) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const gid_t groups[] = {kNodesGroup};
      if (::setgroups(user.in_nodes_group ? 1 : 0, groups) != 0 ||
          ::setgid(user.primary) != 0 || ::setuid(user.uid) != 0) {
        ::_exit(100);
      }
      LockedFile f;
      if (LockedFile::Open(file_, LockMode::kExclusive, &f) != StatusCode::kOk)
        ::_exit(101);
      od_platform::Status in_place;
      const od_platform::Status saved = f.ReplaceContents(contents, &in_place);
      ::_exit(!saved.ok() ? kFailed : in_place.ok() ? kRenamed : kInPlace);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      return -2;
    }
    return WEXITSTATUS(status) >= 100 ? -1 : WEXITSTATUS(status);
  }

  TempDir scratch_;
  std::string dir_;
  std::string file_;
};

TEST_F(FileReplaceTest, TwoUsersOfOneGroupSaveInTurn) {
  // With a setgid directory new files are born in its group; without one
  // the replace gives the new file the old one's group itself.
  for (const mode_t dir_mode : {mode_t{02775}, mode_t{0775}}) {
    SCOPED_TRACE(testing::Message()
                 << "directory mode 0" << std::oct << dir_mode);
    MakeStore(dir_mode, 0664);
    const std::vector<User> turns = {kNodeB, kNodeA, kNodeB, kNodeA};
    for (std::size_t k = 0; k < turns.size(); ++k) {
      const std::string contents = "turn " + std::to_string(k);
      ASSERT_EQ(SaveAs(turns[k], contents),
                kRenamed)
          << "turn " << k << " by uid " << turns[k].uid;
      EXPECT_EQ(scratch_.Read("door/profile.lst"), contents);
      const Stat now = StatOf(file_);
      EXPECT_EQ(now.gid, kNodesGroup) << "turn " << k;
      EXPECT_EQ(now.mode, 0664u) << "turn " << k;
      EXPECT_EQ(now.uid, turns[k].uid);  // only root may give a file away
    }
    EXPECT_EQ(scratch_.EntryCount(), 1);
    std::filesystem::remove_all(dir_);
  }
}

TEST_F(FileReplaceTest, RootKeepsTheOwnerToo) {
  MakeStore(0775, 0640);
  LockedFile f;
  ASSERT_EQ(LockedFile::Open(file_, LockMode::kExclusive, &f), StatusCode::kOk);
  od_platform::Status in_place;
  ASSERT_EQ(f.ReplaceContents("by root", &in_place), StatusCode::kOk);
  EXPECT_TRUE(in_place.ok()) << in_place;
  const Stat now = StatOf(file_);
  EXPECT_EQ(now.uid, kNodeA.uid);
  EXPECT_EQ(now.gid, kNodesGroup);
  EXPECT_EQ(now.mode, 0640u);
}

TEST_F(FileReplaceTest, NewFileThatCannotKeepTheGroupFallsBackToInPlace) {
  // A user outside the group may write the file but cannot give a new one
  // the group: renaming his own over it would lock the nodes out.
  MakeStore(0777, 0666);
  const Stat before = StatOf(file_);
  ASSERT_EQ(SaveAs(kStranger, "by a stranger"),
            kInPlace);
  EXPECT_EQ(scratch_.Read("door/profile.lst"), "by a stranger");
  const Stat after = StatOf(file_);
  EXPECT_EQ(after.ino, before.ino);
  EXPECT_EQ(after.uid, kNodeA.uid);
  EXPECT_EQ(after.gid, kNodesGroup);
  EXPECT_EQ(after.mode, 0666u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator(dir_)) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "a temporary file was left";
}

TEST_F(FileReplaceTest, DirectoryThatRefusesNewFilesIsWrittenInPlace) {
  MakeStore(0775, 0640);
  const Stat before = StatOf(file_);
  RefusingDir refusing(dir_);
  if (!refusing.ok()) GTEST_SKIP() << "this file system has no chattr +i";
  {
    // The store's way: through its locked descriptor, shorter and longer.
    LockedFile f;
    ASSERT_EQ(LockedFile::Open(file_, LockMode::kExclusive, &f),
              StatusCode::kOk);
    for (const std::string contents : {"x", "a longer text than before"}) {
      od_platform::Status in_place;
      ASSERT_EQ(f.ReplaceContents(contents, &in_place), StatusCode::kOk);
      EXPECT_NE(in_place.message().find("new file"), std::string::npos)
          << in_place;
      EXPECT_EQ(scratch_.Read("door/profile.lst"), contents);
    }
  }
  // The drop file's way: by name.
  kit::ReplaceRequest request;
  request.path = file_;
  const kit::ReplaceResult result =
      kit::ReplaceFileContents(request, "by name");
  EXPECT_TRUE(result.status.ok()) << result.status;
  EXPECT_FALSE(result.in_place.ok());
  EXPECT_EQ(scratch_.Read("door/profile.lst"), "by name");
  const Stat after = StatOf(file_);
  EXPECT_EQ(after.ino, before.ino);
  EXPECT_EQ(after.uid, kNodeA.uid);
  EXPECT_EQ(after.gid, kNodesGroup);
  EXPECT_EQ(after.mode, 0640u);
}

}  // namespace
