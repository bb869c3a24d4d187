// zbx-profiles at the edges of the store and of its input: a caller in the
// door while the sysop renames or imports into their name, names that
// differ only in case, input that is not a file or never ends, and a
// profile.lst that is not a file or does not resolve.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_io.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tools/profiles/import_input.h"
#include "tools/profiles/profiles_cli.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::Describe;
using test_support::MakeProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::TempDir;

constexpr char kFile[] = "profile.lst";

using test_support::Tool;
using test_support::ToolRun;

std::vector<std::string> Stored(const TempDir& dir) {
  std::vector<std::string> got;
  for (const prf& r : ParseProfiles(dir.Read(kFile))) got.push_back(Describe(r));
  return got;
}

// The tool's binary with `stdin_path` as standard input; stderr comes back.
// Killed when it has not ended within `limit` (generous: a hang is the
// fault being shown, not a slow run).
ToolRun Binary(const std::vector<std::string>& args, const char* stdin_path,
               std::chrono::seconds limit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(stdin_path, O_RDONLY);
    const int log = ::open("tool.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(log, 2);
    std::vector<char*> argv{const_cast<char*>(ZBX_PROFILES_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ZBX_PROFILES_BINARY, argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return {-1, "", "killed after the limit"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "",
          test_support::ReadBytes("tool.err")};
}

TEST(ProfilesEdges, ACallerInTheDoorKeepsOneProfileWhenTheSysopNamesOneForThem) {
  // The caller "New" has no profile when their door loads; meanwhile the
  // sysop gives them one, by a rename or by an import. Their first save
  // must land in that one, not beside it.
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"rename", {"rename", "Old", "NEW"}},
      {"import", {"import", "new.txt"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Enter();
    ASSERT_TRUE(dir.Write(kFile, ProfileBytes({MakeProfile("Old", {"sysop's"}),
                                               MakeProfile("Bo", {"b"})})));
    ASSERT_TRUE(dir.Write("new.txt",
                          "profile\nname \"NEW\"\nline 1 \"sysop's\"\nend\n"));
    auto& clock = od_platform::SystemClock();
    std::vector<prf> table;
    profile_merge::Seen seen;
    ASSERT_EQ(profile_io::Load(kFile, clock, &table, &seen),
              profile_io::LoadStatus::kLoaded);
    ASSERT_EQ(Tool(c.args).status, 0) << c.what;
    // The editor fills the spare slot with the caller's game name.
    int count = 2;
    table[2] = MakeProfile("New", {"the caller's own"});
    ++count;
    const od_platform::Status saved =
        profile_io::Save(kFile, clock, &table, &count, &seen);
    ASSERT_TRUE(saved.ok()) << saved.message();
    const std::vector<std::string> want =
        std::string(c.what) == "rename"
            ? std::vector<std::string>{"New|the caller's own", "Bo|b"}
            : std::vector<std::string>{"Old|sysop's", "Bo|b",
                                       "New|the caller's own"};
    EXPECT_EQ(Stored(dir), want) << c.what;
    EXPECT_EQ(count, static_cast<int>(want.size())) << c.what;
    EXPECT_EQ(Tool({"check"}).status, 0) << c.what << Tool({"check"}).out;
  }
}

TEST(ProfilesEdges, ImportMatchesNamesWithoutRegardToCase) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write(kFile, ProfileBytes({MakeProfile("Old 1", {"stored"})})));
  ASSERT_TRUE(dir.Write("case.txt",
                        "profile\nname \"OLD 1\"\nline 1 \"imported\"\nend\n"));
  ASSERT_TRUE(dir.Write("twins.txt",
                        "profile\nname \"Twin\"\nend\n"
                        "profile\nname \"twin\"\nend\n"));

  // Without --replace nothing is replaced, and the sysop is told which.
  const ToolRun asked = Tool({"import", "case.txt"});
  EXPECT_EQ(asked.status, 1);
  EXPECT_NE(asked.err.find("would replace profile 1 (\"Old 1\") with \"OLD 1\""),
            std::string::npos)
      << asked.err;
  EXPECT_NE(asked.err.find("--replace"), std::string::npos) << asked.err;
  EXPECT_EQ(Stored(dir), (std::vector<std::string>{"Old 1|stored"}));

  const ToolRun dry = Tool({"import", "--dry-run", "case.txt"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("1 replaced, 0 added; nothing changed"),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(Stored(dir), (std::vector<std::string>{"Old 1|stored"}));

  const ToolRun done = Tool({"import", "--replace", "case.txt"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.out.find("1 replaced, 0 added"), std::string::npos) << done.out;
  EXPECT_EQ(Stored(dir), (std::vector<std::string>{"OLD 1|imported"}));

  // Two names the door cannot tell apart: refused, the store untouched.
  const ToolRun twins = Tool({"import", "twins.txt"});
  EXPECT_EQ(twins.status, 1);
  EXPECT_NE(twins.err.find("have one name"), std::string::npos) << twins.err;
  EXPECT_EQ(Stored(dir), (std::vector<std::string>{"OLD 1|imported"}));
  EXPECT_EQ(Tool({"check"}).status, 0);
}

TEST(ProfilesEdges, ImportReadsOnlyFilesAndBoundedInput) {
  TempDir dir;
  dir.Enter();
  const std::string stored = ProfileBytes({MakeProfile("Ana", {"a"})});
  ASSERT_TRUE(dir.Write(kFile, stored));
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // A sparse file one byte over the cap costs no disk.
  {
    const int fd = ::open(dir.Path("huge.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(
                                  profiles_tool::kImportByteLimit + 1)),
              0);
    ::close(fd);
  }
  struct Case {
    std::vector<std::string> args;
    const char* stdin_path;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"import", "/dev/zero"}, "/dev/null", "/dev/zero: not a regular file"},
      {{"import", "fifo"}, "/dev/null", "fifo: not a regular file"},
      {{"import", "huge.txt"}, "/dev/null", "huge.txt is larger than 64 MiB"},
      // Standard input may be anything; an endless one ends at the first
      // line no export could have written.
      {{"import", "-"}, "/dev/zero", "stdin:1: longer than any line"},
      {{"import", "-"}, "/dev/urandom", "stdin:"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Binary(c.args, c.stdin_path, std::chrono::seconds(30));
    EXPECT_EQ(run.status, 1) << c.args[1] << " " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[1] << " " << run.err;
  }
  EXPECT_EQ(dir.Read(kFile), stored);

  // Standard input goes through the same cap, here a small one.
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const std::string text = "# " + std::string(100, 'x') + "\n";
  ASSERT_EQ(::write(p[1], text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
  ::close(p[1]);
  profiles_tool::CappedInput input(p[0], 64);
  std::istream in(&input);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  ::close(p[0]);
  EXPECT_TRUE(input.over_limit());
  EXPECT_LE(got.size(), 64u);
}

TEST(ProfilesEdges, AStoreThatIsNoFileIsNamedAsWhatItIs) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("bo.txt", "profile\nname \"Bo\"\nend\n"));
  ASSERT_EQ(::mkfifo(kFile, 0600), 0);
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{
           {"list"}, {"check"}, {"export"}, {"export", "--html"}}) {
    const ToolRun run = Tool(command);
    EXPECT_EQ(run.status, 1) << command.back();
    EXPECT_NE(run.err.find("profile.lst is not a regular file (a FIFO)"),
              std::string::npos)
        << command.back() << ": " << run.err;
  }
  ASSERT_EQ(::unlink(kFile), 0);
  ASSERT_EQ(::symlink("/nonexistent/profile.lst", kFile), 0);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"list"}, {"import", "bo.txt"},
                                             {"rename", "Bo", "Cy"}}) {
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find("profile.lst is a symbolic link to "
                           "\"/nonexistent/profile.lst\", which does not exist"),
              std::string::npos)
        << args[0] << ": " << run.err;
    // Not the 10-second wait for a lock nobody holds (a generous bound).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << args[0];
  }
}

}  // namespace
