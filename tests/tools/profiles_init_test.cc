// zbx-profiles init: a door directory the BBS's user can run the door in,
// made once and never made over an existing one unless asked.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_io.h"
#include "tests/support/game_data.h"
#include "tools/profiles/profiles_cli.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::MakeProfile;
using test_support::ProfileBytes;
using test_support::ReadBytes;
using test_support::TempDir;

using test_support::Tool;
using test_support::ToolRun;

// Sets up a door directory with init inside a temporary home, then checks its owner, modes and
// contents. The steps build on each other: the directory made first is the one a forked child
// saves into under root, and the one that the repeated and forced init runs meet. The refusals at
// the end aim at a separate directory, which must still be absent afterwards.
const std::string kAssets = std::string(ZBX_SOURCE_DIR) + "/assets";
const char* const kShipped[] = {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                                "prline.ans", "prline2.ans", "door.cfg"};

// A failed stat is recorded but does not stop the test; the caller then gets a zeroed struct. The
// word struct is needed in the type because stat also names the function.
struct stat Stat(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(ProfilesInit, MakesADoorDirectoryForTheBbsUser) {
  TempDir home;
  home.Enter();
  // As root, for another user (the way a sysop sets up); otherwise for
  // oneself.
  const bool root = ::geteuid() == 0;
  const passwd* pw = root ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  // The lookup result points at static storage that a later lookup may overwrite, so the fields
  // are copied out here.
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  const std::string user = pw->pw_name;
  const std::string door = home.Path("bbs/doors/zbx");

  // Nothing here makes bbs or bbs/doors beforehand, so init has to create the parents too.
  const ToolRun made =
      Tool({"init", "bbs/doors/zbx", "--user", user, "--from", kAssets});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("made " + door + " for " + user), std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("player.lst"), std::string::npos) << made.out;
  const struct stat dir = Stat(door);
  // The mask drops the file type bits. 02775 is rwxrwxr-x plus setgid, which makes new files take
  // the directory's group.
  EXPECT_EQ(dir.st_mode & 07777, 02775u);
  EXPECT_EQ(dir.st_uid, uid);
  EXPECT_EQ(dir.st_gid, gid);
  for (const char* name : kShipped) {
    EXPECT_EQ(ReadBytes(door + "/" + name), ReadBytes(kAssets + "/" + name)) << name;
  }
  // profile.lst is not among the shipped files; init makes it, as an empty store.
  for (const std::string name : {"door.cfg", "profile.ans", "profile.lst"}) {
    const struct stat file = Stat(door + "/" + name);
    EXPECT_EQ(file.st_mode & 07777, 0664u) << name;
    EXPECT_EQ(file.st_uid, uid) << name;
    EXPECT_EQ(file.st_gid, gid) << name;
  }
  EXPECT_EQ(std::filesystem::file_size(door + "/profile.lst"), 0u);

  if (root) {
    // The BBS's user saves there, and what it makes keeps the group.
    ASSERT_EQ(::chmod(home.path().c_str(), 0711), 0);  // mkdtemp's 0700
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The group has to change first: once setuid has given up root, setgid to another group
      // would be refused.
      if (::setgid(gid) != 0 || ::setuid(uid) != 0 || ::chdir(door.c_str()) != 0) {
        _exit(2);
      }
      std::vector<prf> table;
      profile_merge::Seen seen;
      auto& clock = od_platform::SystemClock();
      if (profile_io::Load("profile.lst", clock, &table, &seen) !=
          profile_io::LoadStatus::kLoaded) {
        _exit(3);
      }
      // A loaded table has a spare slot after its records, so table[0] exists even for the empty
      // store; count = 1 makes it a record.
      table[0] = MakeProfile("Nova", {"saved by the BBS user"});
      int count = 1;
      _exit(profile_io::Save("profile.lst", clock, &table, &count, &seen).ok()
                ? 0
                : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child's exit codes 2, 3 and 4 tell which step failed; on Linux the raw status printed
    // for 3 is 768.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(door + "/profile.lst"),
              ProfileBytes({MakeProfile("Nova", {"saved by the BBS user"})}));
    EXPECT_EQ(Stat(door + "/profile.lst").st_gid, gid);
  }

  // A second init changes nothing; --force brings the shipped files back
  // and keeps the store.
  ASSERT_TRUE(test_support::WriteBytes(door + "/door.cfg", "DoorDir /x\n"));
  // Under root this holds Nova's record, otherwise it is empty.
  const std::string store = ReadBytes(door + "/profile.lst");
  const ToolRun again = Tool({"init", door, "--user", user, "--from", kAssets});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already holds propen.ans"), std::string::npos)
      << again.err;
  EXPECT_EQ(ReadBytes(door + "/door.cfg"), "DoorDir /x\n");
  const ToolRun forced =
      Tool({"init", door, "--user", user, "--from", kAssets, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadBytes(door + "/door.cfg"), ReadBytes(kAssets + "/door.cfg"));
  EXPECT_EQ(ReadBytes(door + "/profile.lst"), store);

  struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // Status 2 is for a command line that lacks something, 1 for a request that cannot be carried
  // out. The home directory serves as a source without propen.ans, since the shipped files went
  // further down.
  std::vector<Refusal> refusals = {
      {{"init", "other", "--user", "no-such-user-zbx", "--from", kAssets}, 1,
       "there is no user \"no-such-user-zbx\""},
      {{"init", "other", "--user", user, "--from", home.path()}, 1,
       "cannot read " + home.path() + "/propen.ans"},
      {{"init"}, 2, "init needs the door DIR"},
  };
  if (root) {
    refusals.push_back({{"init", "other", "--from", kAssets}, 2,
                        "as root, name the user the BBS runs doors as"});
  }
  for (const Refusal& r : refusals) {
    const ToolRun run = Tool(r.args);
    EXPECT_EQ(run.status, r.status) << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(home.Path("other")));
}

}  // namespace
