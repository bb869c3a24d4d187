// Shared-file opens within one process: open-file-description locks conflict
// between two opens of the same file, which classic fcntl locks would not.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <utility>

#include "gtest/gtest.h"
#include "od_platform.h"
#include "tests/support/temp_dir.h"
#include "tests/support/status_print.h"

namespace {

using od_platform::LockedFile;
using od_platform::LockMode;
using od_platform::StatusCode;
using test_support::TempDir;

// Tests what callers sharing one file can count on from LockedFile: which holds conflict, what a
// failed open reports, and what a save leaves on disk. Each test starts in a new temporary
// directory with one small file. A second handle serves as the probe for a lock, since kBusy is
// the visible sign that a conflicting hold is still there, so the order of Close and Open calls
// matters. Saves are checked both through the handle and by name, and the entry count shows up
// stray files. The write-failure test saves in a forked child and gets the outcome back as an exit
// code.
class LockedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so nothing runs without its directory.
    ASSERT_TRUE(dir_.ok());
    dir_.Write("profile.lst", "old contents");
  }
  std::string File() const { return dir_.Path("profile.lst"); }
  TempDir dir_;
};

TEST_F(LockedFileTest, SecondOpenConflictsUnlessBothShare) {
  struct Case {
    LockMode first, second;
    StatusCode expected;
  };
  const Case cases[] = {
      {LockMode::kShared, LockMode::kShared, StatusCode::kOk},
      {LockMode::kShared, LockMode::kExclusive, StatusCode::kBusy},
      {LockMode::kExclusive, LockMode::kShared, StatusCode::kBusy},
      {LockMode::kExclusive, LockMode::kExclusive, StatusCode::kBusy},
  };
  for (const Case& c : cases) {
    // The tens digit is the first mode and the units digit the second, so a failure tells its row.
    SCOPED_TRACE(static_cast<int>(c.first) * 10 + static_cast<int>(c.second));
    LockedFile a, b;
    ASSERT_EQ(LockedFile::Open(File(), c.first, &a), StatusCode::kOk);
    EXPECT_EQ(LockedFile::Open(File(), c.second, &b), c.expected);
    // A refused open must leave b closed, not half open on a file it has no lock for.
    EXPECT_EQ(b.is_open(), c.expected == StatusCode::kOk);
    a.Close();  // the lock goes with the holder
    // In the shared/shared row b is still open, so this also opens into a handle already in use.
    // In the other three rows b is closed, and success shows that a's lock was the only obstacle.
    EXPECT_EQ(LockedFile::Open(File(), c.second, &b), StatusCode::kOk);
  }
}

TEST_F(LockedFileTest, ClosingAnotherDescriptorKeepsTheLock) {
  // Classic process-owned locks vanish when any descriptor of the file is
  // closed; ours must not.
  LockedFile holder, other;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &holder),
            StatusCode::kOk);
  const int fd = ::open(File().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(LockedFile::Open(File(), LockMode::kShared, &other),
            StatusCode::kBusy);
}

TEST_F(LockedFileTest, OpenStatusForMissingAndOddNames) {
  ASSERT_EQ(::mkdir(dir_.Path("adir").c_str(), 0755), 0);
  struct Case {
    std::string name;
    StatusCode expected;
  };
  const Case cases[] = {
      {dir_.Path("missing.lst"), StatusCode::kNotFound},
      {dir_.Path("nodir/profile.lst"), StatusCode::kNotFound},
      {dir_.Path("profile.lst/x"), StatusCode::kNotFound},  // ENOTDIR
      {dir_.Path("adir"), StatusCode::kNotRegular},
  };
  for (const Case& c : cases) {
    // The kernel lets a directory be opened for reading but refuses it for writing with EISDIR.
    // Whichever way a mode meets it, the answer must be the same.
    for (LockMode mode : {LockMode::kShared, LockMode::kExclusive}) {
      LockedFile f;
      EXPECT_EQ(LockedFile::Open(c.name, mode, &f), c.expected) << c.name;
      EXPECT_FALSE(f.is_open()) << c.name;
    }
  }
}

TEST_F(LockedFileTest, OpenFindsTheNameInAnyCaseAndNeverTruncates) {
  LockedFile f;
  ASSERT_EQ(
      LockedFile::Open(dir_.Path("PROFILE.LST"), LockMode::kExclusive, &f),
      StatusCode::kOk);
  std::string bytes;
  ASSERT_EQ(f.ReadAll(&bytes), StatusCode::kOk);
  EXPECT_EQ(bytes, "old contents");
  f.Close();
  EXPECT_EQ(dir_.Read("profile.lst"), "old contents");
  // A second entry would mean that the upper-case name had been created beside the stored one.
  EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(LockedFileTest, CreateIfMissingNeverEmptiesAndKnowsOtherCases) {
  bool existed = false;
  EXPECT_EQ(LockedFile::CreateIfMissing(File(), &existed), StatusCode::kOk);
  EXPECT_TRUE(existed);
  EXPECT_EQ(dir_.Read("profile.lst"), "old contents");
  EXPECT_EQ(LockedFile::CreateIfMissing(dir_.Path("Profile.Lst")), StatusCode::kOk);
  EXPECT_EQ(dir_.EntryCount(), 1);

  // existed is still true from the first call, so the false below proves that the call sets the
  // flag both ways.
  EXPECT_EQ(LockedFile::CreateIfMissing(dir_.Path("player.lst"), &existed), StatusCode::kOk);
  EXPECT_FALSE(existed);
  EXPECT_EQ(dir_.Read("player.lst"), "");
  // A missing parent directory is reported, not created.
  EXPECT_EQ(LockedFile::CreateIfMissing(dir_.Path("nodir/player.lst")),
            StatusCode::kNotFound);
}

TEST_F(LockedFileTest, ReadAllReadsFromTheStartWhateverTheSize) {
  // 204,807 bytes is fifty blocks of 4096 and 7 over, so a reader working in such blocks must loop
  // and end on a partial one.
  const std::string big(200 * 1024 + 7, 'x');
  dir_.Write("profile.lst", big);
  LockedFile f;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kShared, &f), StatusCode::kOk);
  // ReadAll must replace what the string held; appending would leave "leftover" in front of the
  // file's bytes.
  std::string bytes = "leftover";
  ASSERT_EQ(f.ReadAll(&bytes), StatusCode::kOk);
  EXPECT_EQ(bytes, big);
  ASSERT_EQ(f.ReadAll(&bytes),
            StatusCode::kOk);  // again, not from where the last stopped
  EXPECT_EQ(bytes.size(), big.size());
  EXPECT_EQ(LockedFile().ReadAll(&bytes), StatusCode::kFailed);
}

TEST_F(LockedFileTest, ReplaceKeepsTheHoldOnTheNewFile) {
  LockedFile writer, other;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &writer),
            StatusCode::kOk);
  od_platform::Status err;
  ASSERT_EQ(writer.ReplaceContents("new contents", &err), StatusCode::kOk)
      << err;
  EXPECT_EQ(dir_.Read("profile.lst"), "new contents");
  EXPECT_EQ(dir_.EntryCount(), 1);  // no temporary file left
  // The name now points at a new file, and it is still ours alone.
  EXPECT_EQ(LockedFile::Open(File(), LockMode::kShared, &other),
            StatusCode::kBusy);
  std::string bytes;
  // The writer's handle must have moved to the new file too; one left on the replaced file would
  // still read "old contents".
  ASSERT_EQ(writer.ReadAll(&bytes), StatusCode::kOk);
  EXPECT_EQ(bytes, "new contents");
  // A second save through the same handle, without reopening, works only if the first left it open
  // and exclusive.
  ASSERT_EQ(writer.ReplaceContents("", &err), StatusCode::kOk)
      << err;  // shrinks to empty
  writer.Close();
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kShared, &other),
            StatusCode::kOk);
  ASSERT_EQ(other.ReadAll(&bytes), StatusCode::kOk);
  EXPECT_EQ(bytes, "");
}

// Door directories often link one shared store: a save must change the
// shared file and leave the link as it was.
TEST_F(LockedFileTest, ReplaceThroughALinkChangesTheLinkedFile) {
  ASSERT_EQ(::mkdir(dir_.Path("node2").c_str(), 0755), 0);
  const std::string link = dir_.Path("node2/profile.lst");
  ASSERT_EQ(::symlink(File().c_str(), link.c_str()), 0);
  LockedFile writer;
  ASSERT_EQ(LockedFile::Open(link, LockMode::kExclusive, &writer),
            StatusCode::kOk);
  od_platform::Status err;
  ASSERT_EQ(writer.ReplaceContents("saved by node 2", &err), StatusCode::kOk)
      << err;
  writer.Close();
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report a regular file even with the
  // link intact.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // Read by the real name: a save that renamed over the link would leave "old contents" here.
  EXPECT_EQ(dir_.Read("profile.lst"), "saved by node 2");
}

TEST_F(LockedFileTest, ReplaceKeepsTheFileMode) {
  // chmod ignores the umask, but creating a file does not: under umask 022 a new file asked for
  // with 0664 gets 0644. The save has to restore the mode itself.
  ASSERT_EQ(::chmod(File().c_str(), 0664), 0);
  LockedFile writer;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &writer),
            StatusCode::kOk);
  od_platform::Status err;
  ASSERT_EQ(writer.ReplaceContents("x", &err), StatusCode::kOk) << err;
  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST_F(LockedFileTest, FailedReplaceChangesNothing) {
  {
    LockedFile reader;  // a shared hold may not rewrite the file
    ASSERT_EQ(LockedFile::Open(File(), LockMode::kShared, &reader),
              StatusCode::kOk);
    const od_platform::Status err = reader.ReplaceContents("new");
    EXPECT_EQ(err, StatusCode::kFailed);
    EXPECT_NE(err.message().find("profile.lst"), std::string::npos) << err;
    // A handle that was never opened has no file to name, but the error must still carry some
    // text.
    const od_platform::Status err2 = LockedFile().ReplaceContents("new");
    EXPECT_EQ(err2, StatusCode::kFailed);
    EXPECT_FALSE(err2.message().empty());
  }
  // The directory went away under an open file: no temporary file can be
  // made, and the error says why.
  ASSERT_EQ(::mkdir(dir_.Path("sub").c_str(), 0755), 0);
  dir_.Write("sub/profile.lst", "old");
  LockedFile writer;
  ASSERT_EQ(LockedFile::Open(dir_.Path("sub/profile.lst"), LockMode::kExclusive,
                             &writer),
            StatusCode::kOk);
  // rmdir needs an empty directory, so the file goes first; the writer's open descriptor outlives
  // its name.
  ASSERT_EQ(::unlink(dir_.Path("sub/profile.lst").c_str()), 0);
  ASSERT_EQ(::rmdir(dir_.Path("sub").c_str()), 0);
  const od_platform::Status err = writer.ReplaceContents("new");
  EXPECT_FALSE(err.ok());
  EXPECT_NE(err.message().find("new file"), std::string::npos) << err;
  EXPECT_EQ(dir_.Read("profile.lst"), "old contents");
  // sub is already gone, so the one entry is the untouched profile.lst.
  EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(LockedFileTest, WriteFailureHalfwayLeavesTheOldFileAndNoTemporary) {
  // A file-size limit makes the write fail part way, as a full disk would.
  // In a child, so the limit cannot touch the test process.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with EFBIG, an error the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes against the 65,536 saved below, so the data cannot fit.
    rlimit limit{4096, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Exit codes: 0 the save failed and its message mentions the write, 1 it succeeded, 2 the open
    // failed, 3 it failed with another message. _exit keeps the child from running the rest of the
    // test and the fixture's cleanup.
    LockedFile writer;
    if (LockedFile::Open(File(), LockMode::kExclusive, &writer) !=
        StatusCode::kOk) {
      ::_exit(2);
    }
    const od_platform::Status err =
        writer.ReplaceContents(std::string(std::size_t{64} * 1024, 'n'));
    ::_exit(err.ok() ? 1
                     : (err.message().find("write") != std::string::npos ? 0
                                                                         : 3));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit; a child killed by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir_.Read("profile.lst"), "old contents");
  EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(LockedFileTest, MoveTransfersTheLock) {
  LockedFile a;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &a),
            StatusCode::kOk);
  LockedFile b(std::move(a));
  LockedFile c;
  c = std::move(b);
  LockedFile probe;
  EXPECT_EQ(LockedFile::Open(File(), LockMode::kShared, &probe),
            StatusCode::kBusy);
  // Assigning an empty handle must release the lock c held. a and b are still in scope, so the
  // open below also shows that neither kept a share of it.
  c = LockedFile();
  EXPECT_EQ(LockedFile::Open(File(), LockMode::kShared, &probe),
            StatusCode::kOk);
}

}  // namespace
