#include "kit/platform/path_parts.h"

#include <gtest/gtest.h>

#include "od_platform.h"

namespace kit {
namespace {

// "" is the current directory: splitting a path and joining the parts
// gives the path back, so a bare name never gains a "./".
TEST(PathPartsTest, SplitAndJoinGiveThePathBack) {
  const struct {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"DOOR.SYS", "", "DOOR.SYS"},
      {"./DOOR.SYS", ".", "DOOR.SYS"},
      {"/DOOR.SYS", "/", "DOOR.SYS"},
      {"/bbs/node1/DOOR.SYS", "/bbs/node1", "DOOR.SYS"},
      {"bbs/node1/", "bbs/node1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirPart(c.path), c.dir);
    EXPECT_EQ(NamePart(c.path), c.name);
    EXPECT_EQ(JoinPath(DirPart(c.path), NamePart(c.path)), c.path);
  }
  EXPECT_EQ(JoinPath("/bbs/", "DOOR.SYS"), "/bbs/DOOR.SYS");
}

TEST(PathPartsTest, AbsolutePathTakesRelativeOnesFromHere) {
  std::string cwd;
  ASSERT_TRUE(od_platform::GetCurrentDir(&cwd));
  EXPECT_EQ(AbsolutePath("/bbs/node1/DOOR.SYS"), "/bbs/node1/DOOR.SYS");
  EXPECT_EQ(AbsolutePath("DOOR.SYS"), JoinPath(cwd, "DOOR.SYS"));
  EXPECT_EQ(AbsolutePath("./DOOR.SYS"), JoinPath(cwd, "DOOR.SYS"));
  EXPECT_EQ(AbsolutePath("node1/../DOOR.SYS"),
            JoinPath(cwd, "node1/../DOOR.SYS"));  // links make ".." no parent
  EXPECT_EQ(AbsolutePath(".", "/bbs"), "/bbs");
  EXPECT_EQ(AbsolutePath("./door/", "/bbs"), "/bbs/door/");
  EXPECT_EQ(AbsolutePath("/etc/door.cfg", "/bbs"), "/etc/door.cfg");
}

}  // namespace
}  // namespace kit
