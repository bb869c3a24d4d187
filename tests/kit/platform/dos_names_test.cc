// DOS names on Linux: separators and drive letters, names in any case, the
// find-first of a normal file, and the current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "od_platform.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

// The conversion is textual and touches no file: a leading letter and colon go, and each backslash
// becomes a slash. C:\BBS\DOORS\ZBX gives /BBS/DOORS/ZBX, while D:doors\zbx has no root after its
// letter and so stays relative. Letter case is kept.
TEST(FromDosPathTest, SeparatorsAndDriveLetters) {
  struct Case {
    const char* dos;
    const char* linux_path;
  };
  const Case cases[] = {
      {"C:\\BBS\\DOORS\\ZBX", "/BBS/DOORS/ZBX"},
      {"c:\\bbs", "/bbs"},
      {"D:doors\\zbx", "doors/zbx"},
      {"C:", ""},
      {"\\\\server\\share", "//server/share"},
      {"doors/zbx\\data", "doors/zbx/data"},
      {"/home/bbs", "/home/bbs"},
      {"1:\\x", "1:/x"},  // not a drive letter
      {"a:b:c", "b:c"},   // only the leading one goes
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(od_platform::FromDosPath(c.dos), c.linux_path) << c.dos;
  }
}

class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    dir_.Write("PLAYER.LST", "p");
    dir_.Write("Door.Sys", "d");
    // These two names differ only in case, so the fixture needs a case-sensitive file system; on
    // another the second write would overwrite the first.
    dir_.Write("exact.ans", "lower");
    dir_.Write("EXACT.ANS", "upper");
    ASSERT_EQ(::mkdir(dir_.Path("Author.Off").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir_.Path("Sub").c_str(), 0755), 0);
    dir_.Write("Sub/PR.ANS", "s");
    // Link targets are relative, so they resolve from the directory that holds the link, wherever
    // the test runs. The last link is made without error although its target does not exist.
    ASSERT_EQ(::symlink("PLAYER.LST", dir_.Path("linked.lst").c_str()), 0);
    ASSERT_EQ(::symlink("Sub", dir_.Path("linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir_.Path("dangling").c_str()), 0);
  }
  TempDir dir_;
};

TEST_F(DosNamesTest, ResolveMatchesTheFileNameInAnyCase) {
  const std::string d = dir_.path();
  struct Case {
    std::string dir, name, expected;
  };
  // Exact.Ans equals neither stored spelling, and EXACT.ANS wins because capital E (0x45) sorts
  // before small e (0x65). With sub\pr.ans no directory is spelled sub, so the name comes back
  // unmatched, with only its separator changed. A missing file likewise keeps the spelling asked
  // for, and an empty dir lets the name carry the whole path.
  const Case cases[] = {
      {d, "player.lst", d + "/PLAYER.LST"},
      {d, "DOOR.SYS", d + "/Door.Sys"},
      {d, "exact.ans", d + "/exact.ans"},     // an exact name wins
      {d, "Exact.Ans", d + "/EXACT.ANS"},     // else the smallest of the rest
      {d, "sub\\pr.ans", d + "/sub/pr.ans"},  // directories as written
      {d, "Sub\\pr.ans", d + "/Sub/PR.ANS"},
      {d, "missing.dat", d + "/missing.dat"},
      {d + "\\", "player.lst", d + "/PLAYER.LST"},
      {"", d + "/player.lst", d + "/PLAYER.LST"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(od_platform::ResolveDosName(c.dir, c.name), c.expected)
        << c.dir << " + " << c.name;
  }
}

TEST_F(DosNamesTest, ResolveInTheCurrentDirectory) {
  // An empty dir means the current directory, so this must come before the lookups. The results
  // carry no ./ prefix.
  dir_.Enter();
  EXPECT_EQ(od_platform::ResolveDosName("", "player.lst"), "PLAYER.LST");
  EXPECT_EQ(od_platform::ResolveDosName("", "none.lst"), "none.lst");
}

TEST_F(DosNamesTest, FindNormalFileSeesRegularFilesOnly) {
  dir_.Enter();
  struct Case {
    const char* name;
    bool found;
  };
  // Links count as what they lead to: linked.lst reaches PLAYER.LST and is found, linkdir reaches
  // a directory and is not.
  const Case cases[] = {
      {"player.lst", true},   {"PLAYER.LST", true},  {"door.sys", true},
      {"linked.lst", true},                           // link to a file
      {"LINKED.LST", true},   {"author.off", false},  // a directory
      {"linkdir", false},     {"dangling", false},   {"absent.off", false},
      {"sub\\pr.ans", false}, {"Sub\\pr.ans", true}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(od_platform::FindNormalFile(c.name), c.found) << c.name;
  }
}

TEST_F(DosNamesTest, ChangeDirTakesDosPaths) {
  dir_.Enter();
  std::string start;
  ASSERT_TRUE(od_platform::GetCurrentDir(&start));
  EXPECT_EQ(start, dir_.path());

  // With the letter gone this is plain Sub, taken from the current directory and not from a root.
  EXPECT_TRUE(od_platform::ChangeDir("C:Sub"));
  std::string now;
  ASSERT_TRUE(od_platform::GetCurrentDir(&now));
  EXPECT_EQ(now, dir_.path() + "/Sub");

  // An absolute path after the drive letter leaves Sub again, and the trailing separator does not
  // show in the directory reported.
  EXPECT_TRUE(od_platform::ChangeDir("C:" + dir_.path() + "\\"));
  ASSERT_TRUE(od_platform::GetCurrentDir(&now));
  EXPECT_EQ(now, dir_.path());

  EXPECT_FALSE(od_platform::ChangeDir("no\\such\\dir"));
  EXPECT_FALSE(od_platform::ChangeDir("PLAYER.LST"));
  EXPECT_FALSE(od_platform::ChangeDir(""));
  ASSERT_TRUE(od_platform::GetCurrentDir(&now));
  EXPECT_EQ(now, dir_.path());  // a failed change stays put
}

}  // namespace
