// The drop file written back in a node directory that the BBS owns: the door
// may rewrite the drop file but not make a new file beside it. The time
// left and a lock-out (security 0) still reach the BBS, in the same file,
// with its owner and mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "fixed_text.h"
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/drop_text.h"
#include "tests/settings/dropfile/drop_test_util.h"
#include "tests/support/refusing_dir.h"

namespace kit {
namespace {

using test_support::FakeEnv;
using test_support::Fixture;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

std::uint16_t U16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1])
                                        << 8);
}

TEST(WriteBackRefusingDirTest, LockOutAndTimeLeftAreWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for chattr +i";
  const struct {
    const char* name;
    const char* fixture;
    std::function<void(const std::string& after)> check;
  } cases[] = {
      {"DOOR.SYS", "door_gap_52.sys",
       [](const std::string& after) {
         const DropLines lines(after);
         EXPECT_EQ(lines.Line(15), "0");   // security: locked out
         EXPECT_EQ(lines.Line(19), "12");  // minutes left
         // Shorter than before: nothing of the old text is left at the end.
         EXPECT_EQ(lines.count(),
                   DropLines(Fixture("door_gap_52.sys")).count());
       }},
      {"EXITINFO.BBS", "exitinfo_ra2.bbs",
       [](const std::string& after) {
         EXPECT_EQ(U16At(after, 691), 0);    // Security
         EXPECT_EQ(U16At(after, 1293), 12);  // TimeLimit
         EXPECT_EQ(after.size(), Fixture("exitinfo_ra2.bbs").size());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir scratch;
    const std::string dir = scratch.Sub("node");
    const std::string path = dir + "/" + c.name;
    WriteFile(path, Fixture(c.fixture));
    WriteFile(dir + "/DORINFO1.DEF", Fixture("dorinfo1_ra.def"));
    ASSERT_EQ(::chown(path.c_str(), 1000, 4242), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    OdControl od{};
    DropState drop;
    fixed_text::Assign(od.info_path, path);
    std::string err;
    ASSERT_EQ(SetUpCaller(StartupFacts{}, HeldSettings{}, FakeEnv({}), &od,
                          &drop, &err),
              CallerSetup::kDropFile)
        << err;
    test_support::RefusingDir refusing(dir);
    if (!refusing.ok()) GTEST_SKIP() << "this file system has no chattr +i";
    od.user_timelimit = 12;
    od.user_security = 0;  // the sysop locked the caller out
    ASSERT_TRUE(WriteBackDropFile(od, drop, &err)) << err;

    const std::string after = ReadFile(path);
    c.check(after);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino);
    EXPECT_EQ(now.st_uid, 1000u);
    EXPECT_EQ(now.st_gid, 4242u);
    EXPECT_EQ(now.st_mode & 07777, 0660u);
  }
}

}  // namespace
}  // namespace kit
