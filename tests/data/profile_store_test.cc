// Loading and saving profile.lst: damaged files, held files, byte-exact
// saves, and the table the screens see through read_file / write_file.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/globals.h"
#include "data/profile_io.h"
#include "data/profile_store.h"
#include "fixed_text.h"
#include "od_platform.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_data.h"
#include "tests/support/refusing_dir.h"
#include "tests/support/status_print.h"

namespace {

using profile_io::LoadStatus;
using od_platform::StatusCode;
using test_support::Describe;
using test_support::FakeClock;
using test_support::MakeProfile;
using test_support::NumberedProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::TempDir;

constexpr std::size_t kRecord = 846;
constexpr char kFile[] = "profile.lst";

class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }

  LoadStatus Load() {
    return profile_io::Load(kFile, clock_, &table_, &seen_);
  }
  od_platform::Status Save() {
    od_platform::Status status = profile_io::Save(
        kFile, clock_, &table_, &count_, &seen_, nullptr, &in_place_);
    last_error_ = status.message();
    return status;
  }
  int Count() const { return static_cast<int>(table_.size()) - 1; }

  TempDir dir_;
  FakeClock clock_;
  std::vector<prf> table_;
  profile_merge::Seen seen_;
  int count_ = 0;
  od_platform::Status in_place_;  // of the last Save
  std::string last_error_;        // of the last Save, "" when it saved
};

// A record whose unseen bytes are all set: a 48-byte line without a
// terminator, bytes after terminators, and entry 16.
prf OddRecord(const std::string& name) {
  prf r = MakeProfile(name, {"short", std::string(48, 'L')});
  r.data[0].line[20] = '#';
  for (int k = 0; k < 48; ++k) r.data[16].line[k] = static_cast<char>(k + 1);
  return r;
}

TEST_F(ProfileStoreTest, LoadKeepsWholeRecordsAtEveryLength) {
  const std::string full =
      ProfileBytes({OddRecord("Ana"), NumberedProfile(1), NumberedProfile(2)});
  for (std::size_t length = 0; length <= full.size(); ++length) {
    ASSERT_TRUE(dir_.Write(kFile, full.substr(0, length)));
    ASSERT_EQ(Load(), LoadStatus::kLoaded) << length;
    const std::size_t whole = length / kRecord;
    ASSERT_EQ(table_.size(), whole + 1) << length;
    EXPECT_EQ(ProfileBytes(table_), full.substr(0, whole * kRecord) +
                                        std::string(kRecord, '\0'))
        << length;
    EXPECT_EQ(seen_, profile_merge::Summarize(full.substr(0, whole * kRecord)))
        << length;
  }
}

TEST_F(ProfileStoreTest, MissingFileIsCreatedWithoutWaiting) {
  EXPECT_EQ(Load(), LoadStatus::kCreated);
  EXPECT_EQ(clock_.sleeps(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path(kFile)));
  EXPECT_EQ(std::filesystem::file_size(dir_.Path(kFile)), 0u);
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(profile_io::TableIsComplete(LoadStatus::kCreated));
}

TEST_F(ProfileStoreTest, HeldFileIsWaitedForTenToElevenSeconds) {
  const std::string bytes = ProfileBytes({NumberedProfile(1)});
  ASSERT_TRUE(dir_.Write(kFile, bytes));
  // Another open file's lock conflicts even within this process.
  od_platform::LockedFile other;
  ASSERT_EQ(od_platform::LockedFile::Open(
                kFile, od_platform::LockMode::kExclusive, &other),
            od_platform::StatusCode::kOk);

  EXPECT_EQ(Load(), LoadStatus::kBusy);
  EXPECT_GE(clock_.slept_millis(), 10'000);
  EXPECT_LE(clock_.slept_millis(), 11'100);
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(profile_io::TableIsComplete(LoadStatus::kBusy));
  EXPECT_EQ(dir_.Read(kFile), bytes);
}

TEST_F(ProfileStoreTest, SaveWhileHeldChangesNothing) {
  ASSERT_TRUE(dir_.Write(kFile, ProfileBytes({NumberedProfile(1)})));
  ASSERT_EQ(Load(), LoadStatus::kLoaded);
  count_ = Count();
  table_[count_] = NumberedProfile(2);
  ++count_;
  const std::vector<prf> table_before = table_;
  const profile_merge::Seen seen_before = seen_;

  // A reader holding a shared lock is enough to keep a save out.
  od_platform::LockedFile reader;
  ASSERT_EQ(od_platform::LockedFile::Open(kFile, od_platform::LockMode::kShared,
                                          &reader),
            od_platform::StatusCode::kOk);
  EXPECT_EQ(Save(), StatusCode::kBusy);
  EXPECT_EQ(dir_.Read(kFile), ProfileBytes({NumberedProfile(1)}));
  EXPECT_EQ(table_, table_before);
  EXPECT_EQ(count_, 2);
  EXPECT_EQ(seen_, seen_before);

  // Once the reader is gone the kept edit goes out.
  reader.Close();
  EXPECT_EQ(Save(), StatusCode::kOk);
  EXPECT_EQ(dir_.Read(kFile),
            ProfileBytes({NumberedProfile(1), NumberedProfile(2)}));
}

TEST_F(ProfileStoreTest, UnreadableFileIsLeftAlone) {
  // A directory in the file's place cannot be read, and must not be
  // "created" over.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.Path(kFile)));
  EXPECT_EQ(Load(), LoadStatus::kUnreadable);
  EXPECT_FALSE(profile_io::TableIsComplete(LoadStatus::kUnreadable));
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path(kFile)));
}

TEST_F(ProfileStoreTest, ANameThatDoesNotResolveIsReportedWithoutWaiting) {
  // A link to nothing (the shared store's mount is missing, say): neither
  // a held file nor a missing one, so no wait and nothing created through
  // it. Then a door directory removed under a running door.
  ASSERT_EQ(::symlink("elsewhere.lst", kFile), 0);
  EXPECT_EQ(Load(), LoadStatus::kUnreadable);
  EXPECT_EQ(clock_.slept_millis(), 0);
  count_ = 0;
  table_[0] = NumberedProfile(1);
  count_ = 1;
  EXPECT_FALSE(Save().ok());
  EXPECT_EQ(clock_.slept_millis(), 0);
  EXPECT_NE(last_error_.find(
                "profile.lst is a symbolic link to \"elsewhere.lst\", which "
                "does not exist"),
            std::string::npos)
      << last_error_;
  EXPECT_FALSE(dir_.Exists("elsewhere.lst"));

  const std::string gone = dir_.Sub("gone");
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  EXPECT_EQ(Load(), LoadStatus::kCannotCreate);
  EXPECT_FALSE(Save().ok());
  EXPECT_EQ(clock_.slept_millis(), 0);
  EXPECT_NE(last_error_.find("profile.lst is in a directory that has been "
                             "removed"),
            std::string::npos)
      << last_error_;
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
}

TEST_F(ProfileStoreTest, SaveWritesUntouchedBytesBackExactly) {
  const std::string original =
      ProfileBytes({OddRecord("Ana"), OddRecord("Bo")});
  ASSERT_TRUE(dir_.Write(kFile, original + std::string(100, 'z')));
  ASSERT_EQ(Load(), LoadStatus::kLoaded);
  count_ = Count();
  ASSERT_EQ(count_, 2);

  // Edit one line of Ana's; Bo's record and the rest of Ana's stay as read,
  // and the trailing piece is gone.
  fixed_text::Assign(table_[0].data[3].line, "a new line");
  ASSERT_EQ(Save(), StatusCode::kOk);
  prf expected = OddRecord("Ana");
  fixed_text::Assign(expected.data[3].line, "a new line");
  EXPECT_EQ(dir_.Read(kFile), ProfileBytes({expected, OddRecord("Bo")}));
  EXPECT_EQ(count_, 2);
  ASSERT_EQ(table_.size(), 3u);
  EXPECT_EQ(table_[2], prf{});
}

TEST_F(ProfileStoreTest, NewProfileInTheSpareSlotIsAppended) {
  ASSERT_TRUE(dir_.Write(kFile, ProfileBytes({NumberedProfile(1),
                                              NumberedProfile(2)}) +
                                    std::string(100, 'z')));
  ASSERT_EQ(Load(), LoadStatus::kLoaded);
  count_ = Count();
  EXPECT_EQ(table_[2], prf{});  // the piece left no trace in the slot
  fixed_text::SetFull(std::span<char>(table_[2].player_name),
                      std::string(30, 'W'));  // no terminator
  fixed_text::Assign(table_[2].data[0].line, "hello");
  ++count_;
  ASSERT_EQ(Save(), StatusCode::kOk);
  const std::vector<prf> stored = ParseProfiles(dir_.Read(kFile));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(dir_.Read(kFile).size(), 3 * kRecord);
  EXPECT_EQ(Describe(stored[2]), std::string(30, 'W') + "|hello");
  EXPECT_EQ(count_, 3);
  EXPECT_EQ(table_.size(), 4u);
}

TEST_F(ProfileStoreTest, SaveRecreatesAFileRemovedMeanwhile) {
  ASSERT_TRUE(dir_.Write(kFile, ProfileBytes({NumberedProfile(1)})));
  ASSERT_EQ(Load(), LoadStatus::kLoaded);
  count_ = Count();
  std::filesystem::remove(dir_.Path(kFile));
  table_[1] = NumberedProfile(2);
  ++count_;
  ASSERT_EQ(Save(), StatusCode::kOk);
  EXPECT_EQ(dir_.Read(kFile), ProfileBytes({NumberedProfile(2)}));
}

// The program's calls, as the screens use them.
TEST_F(ProfileStoreTest, TableGrowsPastFiftyAndKeepsItsSpareSlot) {
  std::vector<prf> fifty;
  for (int n = 0; n < 50; ++n) fifty.push_back(NumberedProfile(n));
  ASSERT_TRUE(dir_.Write(kFile, ProfileBytes(fifty)));

  read_file();
  ASSERT_EQ(record_count, 50);
  ASSERT_EQ(profiles.size(), 51u);
  EXPECT_EQ(profiles[50], prf{});

  // The editor fills the spare slot, counts it, and saves.
  profiles[50] = NumberedProfile(50);
  ++record_count;
  write_file();
  EXPECT_EQ(record_count, 51);
  ASSERT_EQ(profiles.size(), 52u);
  EXPECT_EQ(profiles[51], prf{});
  std::vector<prf> expected = fifty;
  expected.push_back(NumberedProfile(50));
  EXPECT_EQ(dir_.Read(kFile), ProfileBytes(expected));

  // Another node adds one; our next save brings it into the table.
  std::string file = dir_.Read(kFile);
  profile_record::Encode(NumberedProfile(99), &file);
  ASSERT_TRUE(dir_.Write(kFile, file));
  fixed_text::Assign(profiles[3].data[0].line, "edited");
  write_file();
  EXPECT_EQ(record_count, 52);
  ASSERT_EQ(profiles.size(), 53u);
  EXPECT_EQ(Describe(profiles[51]), Describe(NumberedProfile(99)));
  EXPECT_EQ(fixed_text::View(profiles[3].data[0].line), "edited");
  EXPECT_EQ(ParseProfiles(dir_.Read(kFile)).size(), 52u);

  FreeProfileTable();
  EXPECT_TRUE(profiles.empty());
}

}  // namespace

namespace {

// A door directory the BBS owns: the door may write profile.lst but not put
// a new file beside it. Saves go on, in place under the lock, merging as
// ever; the file keeps its inode, owner and mode.
TEST_F(ProfileStoreTest, DirectoryThatRefusesNewFilesSavesInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for chattr +i";
  ASSERT_TRUE(dir_.Write(kFile, ProfileBytes({NumberedProfile(0),
                                               NumberedProfile(1)})));
  ASSERT_EQ(::chown(dir_.Path(kFile).c_str(), 1000, 4242), 0);
  ASSERT_EQ(::chmod(dir_.Path(kFile).c_str(), 0664), 0);
  struct stat before {};
  ASSERT_EQ(::stat(dir_.Path(kFile).c_str(), &before), 0);
  test_support::RefusingDir refusing(dir_.path());
  if (!refusing.ok()) GTEST_SKIP() << "this file system has no chattr +i";

  ASSERT_EQ(Load(), LoadStatus::kLoaded);
  count_ = Count();
  fixed_text::Assign(table_[0].data[0].line, "edited in place");
  table_[static_cast<std::size_t>(count_)] = NumberedProfile(7);
  ++count_;
  // Another node saved meanwhile, in place too.
  std::vector<prf> theirs = {NumberedProfile(0), NumberedProfile(1)};
  fixed_text::Assign(theirs[1].data[0].line, "their edit");
  {
    od_platform::LockedFile f;
    ASSERT_EQ(od_platform::LockedFile::Open(dir_.Path(kFile),
                                            od_platform::LockMode::kExclusive,
                                            &f),
              od_platform::StatusCode::kOk);
    od_platform::Status in_place;
    ASSERT_EQ(f.ReplaceContents(ProfileBytes(theirs), &in_place),
              StatusCode::kOk);
    ASSERT_FALSE(in_place.ok());
  }
  ASSERT_EQ(Save(), StatusCode::kOk);
  ASSERT_FALSE(in_place_.ok());
  EXPECT_NE(in_place_.message().find("profile.lst"), std::string::npos)
      << in_place_;

  std::vector<prf> expected = theirs;
  fixed_text::Assign(expected[0].data[0].line, "edited in place");
  expected.push_back(NumberedProfile(7));
  EXPECT_EQ(dir_.Read(kFile), ProfileBytes(expected));
  struct stat after {};
  ASSERT_EQ(::stat(dir_.Path(kFile).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 1000u);
  EXPECT_EQ(after.st_gid, 4242u);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(Count(), 3);  // the table follows the file
}

}  // namespace
