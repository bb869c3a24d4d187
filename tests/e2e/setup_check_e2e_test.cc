// zbx -CHECK: what the door would make of the BBS's command line, drop
// file and configuration, reported without starting a session.
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_data.h"

namespace {

using test_support::TempDir;

// Serves as both user and group id: RunCheck drops to it, and the permission cases hand files to
// it.
constexpr uid_t kNobody = 65534;

std::string Fixture(const std::string& name) {
  return test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                                 "/tests/data/dropfiles/" + name);
}

// A status of -1 means that no exit code was obtained: the pipe could not be made or the child was
// ended by a signal. The door's standard output and standard error arrive mixed in `out`.
struct CheckRun {
  int status = -1;
  std::string out;
};

// Runs `zbx -CHECK args...` in `dir`, without a terminal (a new session),
// with `env` as the only BBS variables; `socket_fd` >= 0 is passed on as
// descriptor 5.
CheckRun RunCheck(const std::string& dir, const std::vector<std::string>& args,
                  const std::vector<std::pair<const char*, std::string>>& env = {},
                  int socket_fd = -1, bool as_nobody = false) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    // The order matters: after setuid gives up root, the process may no longer change its groups.
    // Emptying the supplementary groups keeps root's group rights from hiding a permission
    // mistake.
    if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                      ::setuid(kNobody) != 0)) {
      // The codes 125, 126 and 127 tell a failed change of user, chdir or exec apart from the
      // door's own 0 and 1. _exit skips the exit handlers and stdio buffers that the child copied
      // from the test process.
      _exit(125);
    }
    // Relative arguments such as "node" resolve from here. The user has already been changed, so
    // that user must be able to enter `dir`.
    if (::chdir(dir.c_str()) != 0) _exit(126);
    // Values inherited from the shell that runs the tests could change where a drop file is looked
    // for; the cases that want one pass it in `env`.
    for (const char* var : {"TASK", "RA", "QUICK", "PCB", "BBS"}) ::unsetenv(var);
    for (const auto& [name, value] : env) ::setenv(name, value.c_str(), 1);
    // With /dev/null as input and the pipe as both outputs, none of the three standard descriptors
    // is a terminal.
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    // Closing 5 when no socket is given matters as much as passing one: a descriptor inherited
    // from the test process could otherwise answer for the handle that the drop file names.
    if (socket_fd >= 0) {
      ::dup2(socket_fd, 5);
    } else {
      ::close(5);
    }
    // execv takes pointers to non-const char but does not change the strings, so the casts hold.
    // The pointers lead into `args`, which lives until the exec replaces the process.
    std::vector<char*> argv{const_cast<char*>(ZBX_DOOR_BINARY),
                            const_cast<char*>("-CHECK")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ZBX_DOOR_BINARY, argv.data());
    // Reached only when execv fails, since on success it does not return.
    _exit(127);
  }
  ::close(out[1]);
  CheckRun run;
  char buffer[4096];
  // The parent has closed its own write end, so read gives 0 once the child is gone. The output is
  // drained before waitpid, because a report larger than the pipe's buffer would leave the child
  // blocked in write while the parent waited for it.
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The door's files, with a roster that knows every fixture's caller.
void InstallDoorFiles(const TempDir& dir) {
  for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                          "prline.ans", "prline2.ans", "profile.lst"}) {
    // A failed ASSERT returns from this helper alone, which is why it must be void; the test that
    // called it is marked as failed but carries on.
    ASSERT_TRUE(dir.Write(art, test_support::ReadBytes(
                                   std::string(ZBX_SOURCE_DIR) + "/assets/" + art)));
  }
  // The fixtures' callers are appended to the demo roster as further records, such as the
  // character "Rick Greer Jr" belonging to the caller "Rick Greer".
  std::string roster = test_support::DemoPlayerList();
  for (const char* caller : {"Mary-Ann Smith", "Rick Greer", "Jim Harrer",
                             "James Coyle"}) {
    roster += test_support::PlayerRecord(std::string(caller) + " Jr", caller);
  }
  ASSERT_TRUE(dir.Write("player.lst", roster));
}

// Each fixture sits alone under node/ in a fresh directory, so one kind cannot be picked up in
// place of another. The report must give the name as it is on disk, lower case included, next to
// the format it was read as.
TEST(SetupCheckE2eTest, ReportsEachDropFileKind) {
  struct Kind {
    const char* fixture;
    const char* name;  // as the BBS leaves it
    const char* read_as;
    bool ansi;  // the file gives ANSI; without it this door turns callers away
  };
  // Two entries are a DOOR.SYS by name and differ only in content, so the short and long forms
  // have to be told apart by what is in the file.
  const std::vector<Kind> kinds = {
      {"dorinfo1_ra.def", "DORINFO1.DEF", "read as DORINFOx.DEF", true},
      {"chain_wwiv5.txt", "chain.txt", "read as CHAIN.TXT", false},
      {"sfdoors_no_last_eol.dat", "SFDOORS.DAT", "read as SFDOORS.DAT", true},
      {"door_short_form.sys", "DOOR.SYS", "read as DOOR.SYS (short form)", true},
      {"door_com10_rip.sys", "door.sys", "read as DOOR.SYS (long form)", true},
      {"callinfo.bbs", "CALLINFO.BBS", "read as CALLINFO.BBS", true},
      {"door32_telnet.sys", "DOOR32.SYS", "read as DOOR32.SYS", true},
  };
  for (const Kind& k : kinds) {
    TempDir dir;
    InstallDoorFiles(dir);
    // If the first write fails, node/ is made and the write is tried once more; the assertion
    // fails only when that does not help either.
    ASSERT_TRUE(dir.Write(std::string("node/") + k.name, Fixture(k.fixture)) ||
                (::mkdir(dir.Path("node").c_str(), 0755) == 0 &&
                 dir.Write(std::string("node/") + k.name, Fixture(k.fixture))));
    const CheckRun run = RunCheck(dir.path(), {"-STDIO", "-D", "node"});
    // chain_wwiv5.txt is the one entry expected to give 1. Its file is still found and named in
    // the report, and the refusal comes from the missing ANSI alone.
    EXPECT_EQ(run.status, k.ansi ? 0 : 1) << k.fixture << "\n" << run.out;
    EXPECT_NE(run.out.find(k.ansi ? "the door would start for a caller"
                                  : "  - the caller has no ANSI graphics"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(std::string("/node/") + k.name + ", " + k.read_as),
              std::string::npos)
        << k.fixture << "\n" << run.out;
    EXPECT_NE(run.out.find("  -D/BBSDir \"node\": holds drop files"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Channel: standard input/output"),
              std::string::npos);
    EXPECT_NE(run.out.find("Log: " + dir.path() + "/ZBX.LOG"), std::string::npos)
        << run.out;
  }

  // EXITINFO.BBS is read with the DORINFO1.DEF beside it.
  TempDir dir;
  InstallDoorFiles(dir);
  ASSERT_TRUE(dir.Write("EXITINFO.BBS", Fixture("exitinfo_ra2.bbs")));
  ASSERT_TRUE(dir.Write("DORINFO1.DEF", Fixture("dorinfo1_ra.def")));
  // Without -D, the two files are found in the working directory itself.
  const CheckRun exitinfo = RunCheck(dir.path(), {"-STDIO"});
  EXPECT_EQ(exitinfo.status, 0) << exitinfo.out;
  EXPECT_NE(exitinfo.out.find("EXITINFO.BBS, read as EXITINFO.BBS with "
                              "DORINFO1.DEF"),
            std::string::npos)
      << exitinfo.out;
}

// No -STDIO is given, so the channel has to come from the drop file, whose handle 5 matches the
// descriptor RunCheck passes on. -D names the file itself here, not its directory.
TEST(SetupCheckE2eTest, DoorThirtyTwoSocketAndTheCallersFields) {
  TempDir dir;
  InstallDoorFiles(dir);
  ASSERT_TRUE(dir.Write("door32.sys", Fixture("door32_telnet.sys")));
  // A socket pair gives the door a real socket without any network. Both ends stay open until the
  // check has ended.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const CheckRun run = RunCheck(dir.path(), {"-D", "door32.sys"}, {}, pair[0]);
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("names a drop file: found and readable, taken"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Channel: handle 5, a socket"), std::string::npos)
      << run.out;
  // A BBS's socket: the BBS did the telnet side, and keeps its terminal.
  EXPECT_NE(run.out.find("Telnet: the door sends no requests, answers the "
                         "caller's (a BBS's drop file"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("ANSI yes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Console: none (no terminal of its own)"),
            std::string::npos)
      << run.out;

  // The same file without the socket: the handle is named and explained.
  const CheckRun closed = RunCheck(dir.path(), {"-D", "door32.sys"});
  // Without a socket argument RunCheck closes descriptor 5, so the same drop file and arguments
  // now end in a refusal.
  EXPECT_EQ(closed.status, 1);
  EXPECT_NE(closed.out.find("  - handle 5 is not open"), std::string::npos)
      << closed.out;
}

TEST(SetupCheckE2eTest, EachFailureComesFirstWithWhatToDo) {
  struct Failure {
    const char* what;
    std::vector<std::string> args;
    const char* config;  // door.cfg, when not null
    bool screens;        // install the door's files
    bool drop_file;
    const char* reason;
  };
  // The list of missing screen files leaves out pr.ans and profile.lst, although InstallDoorFiles
  // copies both.
  const std::vector<Failure> cases = {
      {"no drop file", {}, nullptr, true, false,
       "Unable to read door information (drop) file: no drop file was found; "
       "point -D"},
      {"DoorDir missing", {}, "DoorDir /no/such/door\n", true, true,
       "DoorDir \"/no/such/door\" is not a directory the door can enter"},
      {"screen files missing", {}, nullptr, false, true,
       "missing from the door directory: propen.ans, profile.ans, prhelp.ans, "
       "prline.ans, prline2.ans, player.lst"},
      {"unreadable configuration", {"-C", "nosuch.cfg"}, nullptr, true, true,
       "the configuration file \"nosuch.cfg\" named with -C cannot be read"},
  };
  for (const Failure& c : cases) {
    TempDir dir;
    if (c.screens) InstallDoorFiles(dir);
    if (c.config) {
      ASSERT_TRUE(dir.Write("door.cfg", c.config));
    }
    if (c.drop_file) {
      ASSERT_TRUE(dir.Write("DOOR.SYS", Fixture("door_short_form.sys")));
    }
    std::vector<std::string> args = c.args;
    // The case without a drop file therefore runs with no arguments beyond -CHECK.
    if (c.drop_file) args.push_back("-STDIO");
    const CheckRun run = RunCheck(dir.path(), args);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out;
    const std::size_t reason = run.out.find(std::string("  - ") + c.reason);
    EXPECT_NE(reason, std::string::npos) << c.what << "\n" << run.out;
    // A reason that was not found is npos, the largest size_t, so it fails this comparison too.
    EXPECT_LT(reason, run.out.find("Configuration:")) << c.what;
    // The phrase up to its colon is 29 characters long, so it must end exactly where the first
    // line ends: with the first newline at offset 40, it has to start at 11. This pins the verdict
    // to line one and the first reason to line two.
    EXPECT_EQ(run.out.find("would NOT start for a caller:\n  - "),
              run.out.find('\n') - 29)
        << run.out;
  }

  // A configuration that is read is named; a BBS directory searched after
  // the current one is listed only when the search gets there.
  TempDir dir;
  InstallDoorFiles(dir);
  // The only drop file lies in this second directory, which the door learns of through the BBS
  // variable alone.
  TempDir bbs;
  ASSERT_TRUE(bbs.Write("DORINFO1.DEF", Fixture("dorinfo1_ra.def")));
  // The file holds just a comment, so it must be reported as read even though it sets nothing.
  ASSERT_TRUE(dir.Write("door.cfg", "; nothing\n"));
  const CheckRun run = RunCheck(dir.path(), {"-STDIO"}, {{"BBS", bbs.path()}});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Configuration: " + dir.path() + "/door.cfg ("),
            std::string::npos)
      << run.out;
  const std::size_t here = run.out.find("current directory \"./\": no drop file");
  const std::size_t there = run.out.find("$BBS \"" + bbs.path());
  EXPECT_NE(here, std::string::npos) << run.out;
  EXPECT_NE(there, std::string::npos) << run.out;
  // The lines must stand in the order of the search: the current directory first, found empty,
  // then $BBS.
  EXPECT_LT(here, there);
}

// Every file under `root` with its size and modification time, sorted.
std::string Snapshot(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    // lstat describes a symbolic link itself, not its target. Zeroing `info` first gives a failed
    // call a fixed result instead of stray memory.
    struct stat info {};
    ::lstat(e.path().c_str(), &info);
    // The nanoseconds catch a rewrite that keeps the size and falls within the same second. They
    // are not padded, so 5 ns past second 100 reads "100.5"; that is enough because snapshots are
    // only compared for equality.
    entries.push_back(e.path().string() + " " + std::to_string(info.st_size) +
                      " " + std::to_string(info.st_mtim.tv_sec) + "." +
                      std::to_string(info.st_mtim.tv_nsec));
  }
  // Directory iteration has no guaranteed order, so two walks of an unchanged tree could differ
  // without the sort.
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const std::string& e : entries) out += e + "\n";
  return out;
}

TEST(SetupCheckE2eTest, TheUsualMistakesAreNamedAndNothingIsWritten) {
  struct Mistake {
    const char* what;
    std::vector<std::string> args;
    bool roster_knows_caller;
    bool config_is_directory;
    const char* drop_name;  // under node/
    std::string drop;
    const char* reason;
    const char* line;  // in the report after the reasons
  };
  // The second line is the handle, here -1. The caller is one the extended roster knows, so the
  // handle is what the check has to object to.
  const std::string door32_no_handle =
      "2\r\n-1\r\n38400\r\nBBS\r\n1\r\nMary-Ann Smith\r\nMary\r\n"
      "50\r\n60\r\n1\r\n1\r\n";
  // Where the full message would contain the temporary directory's path, as with "door.cfg in ",
  // only the fixed part is given.
  const std::vector<Mistake> cases = {
      {"caller not in the roster", {"-STDIO", "-D", "node"}, false, false,
       "DOOR.SYS", Fixture("door_short_form.sys"),
       "the caller \"Mary-Ann Smith\" has no character in player.lst",
       "Caller: \"Mary-Ann Smith\""},
      {"door.cfg unreadable", {"-STDIO", "-D", "node"}, true, true, "DOOR.SYS",
       Fixture("door_short_form.sys"), "door.cfg in ", "Configuration: "},
      {"-D names no directory", {"-STDIO", "-D", "nodes/"}, true, false,
       "DOOR.SYS", Fixture("door_short_form.sys"),
       "Unable to read door information (drop) file",
       "nodes/\": no drop file (no such directory)"},
      {"DOOR32.SYS handle -1", {"-D", "node/door32.sys"}, true, false,
       "door32.sys", door32_no_handle, "handle -1 is not open",
       "Channel: handle -1"},
  };
  for (const Mistake& c : cases) {
    TempDir dir;
    InstallDoorFiles(dir);
    // With profile.lst gone, a check that created it would show up as a new entry in the snapshot.
    ASSERT_EQ(::unlink(dir.Path("profile.lst").c_str()), 0);
    if (!c.roster_knows_caller) {
      // Replaces the extended roster with the demo one, which lacks the callers added for the
      // fixtures.
      ASSERT_TRUE(dir.Write("player.lst", test_support::DemoPlayerList()));
    }
    if (c.config_is_directory) {
      // A directory in the file's place cannot be read as a file even by root, whom permission
      // bits would not stop.
      ASSERT_EQ(::mkdir(dir.Path("door.cfg").c_str(), 0755), 0);
    }
    ASSERT_EQ(::mkdir(dir.Path("node").c_str(), 0755), 0);
    ASSERT_TRUE(dir.Write(std::string("node/") + c.drop_name, c.drop));
    // Taken after the last change the test makes itself, so any difference later comes from the
    // run.
    const std::string before = Snapshot(dir.path());

    const CheckRun run = RunCheck(dir.path(), c.args);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out;
    const std::size_t reason = run.out.find(std::string("  - ") + c.reason);
    EXPECT_NE(reason, std::string::npos) << c.what << "\n" << run.out;
    // The reasons end at the first blank line. The next check starts its search there, so a text
    // that appears only among the reasons does not count for the report; if there is no blank
    // line, that search starts at npos and fails.
    EXPECT_LT(reason, run.out.find("\n\n")) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find(c.line, run.out.find("\n\n")), std::string::npos)
        << c.what << "\n" << run.out;
    // No log, no profile.lst, no drop file written back.
    EXPECT_EQ(Snapshot(dir.path()), before) << c.what;
  }
}

// The mistakes sysops make, each with the fix -CHECK must name (and the
// wrong fix it must not). Permission mistakes are tried as an unprivileged
// user: nobody when the tests run as root, else the user running them.
TEST(SetupCheckE2eTest, EachMistakeNamesItsFix) {
  // kRoot cases are skipped unless the tests run as root. kUser cases run as nobody under root and
  // otherwise as the current user, while kAny cases run as whoever started the tests.
  enum class Who { kRoot, kUser, kAny };
  struct Mistake {
    const char* what;
    Who who;
    std::function<void(const TempDir&)> set_up;  // after the working base
    std::vector<std::string> args;
    int exit_code;  // -1: either
    std::vector<std::string> says;  // "@DIR@": the work directory
    const char* never;  // a wrong fix, or null
  };
  const bool root = ::geteuid() == 0;
  // Gives `path` to `uid` with `mode` as root; without root the user's own
  // file gets the owner's bits of `mode` from its "other" bits instead, so
  // the mistake denies the user what it would deny another.
  const auto own = [root](const std::string& path, uid_t uid, mode_t mode) {
    if (root) {
      ASSERT_EQ(::chown(path.c_str(), uid, uid), 0) << path;
    } else if (uid != kNobody) {
      // For example, 0755 becomes 0555, 0644 becomes 0444 and 0600 becomes 0000. A file meant for
      // kNobody is left out, since it stands for the user's own and keeps its mode.
      mode = (mode & ~0700u) | ((mode & 07u) << 6);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  };
  // At 70 characters the name alone passes the 59 in the case's title, however short the temporary
  // directory's path is.
  const std::string long_node(70, 'n');
  // The last line is the node, 2, and no case argument gives another. Handle 5 stays unused
  // because the case runs with -STDIO.
  const std::string door32_node2 =
      "2\r\n5\r\n38400\r\nBBS\r\n1\r\nRick Greer\r\nRick\r\n50\r\n60\r\n1\r\n"
      "2\r\n";
  // The set-up functions capture `own` and the strings above by reference, so they must run while
  // this test's locals exist, as the loop below does.
  const std::vector<Mistake> cases = {
      {"new door directory left root's", Who::kUser,
       [&](const TempDir& d) {
         // With no profile.lst to rewrite in place, a save needs the right to create files in the
         // directory, which the next line takes away. The following case keeps the file and so is
         // expected to pass with a warning.
         ASSERT_EQ(::unlink(d.Path("profile.lst").c_str()), 0);
         own(d.path(), 0, 0755);
       },
       {"-STDIO", "-D", "node"}, 1,
       {"make and rename a file", "which every save of profile.lst does",
        "write access (chown "},
       nullptr},
      {"door directory root's, profile.lst the user's", Who::kUser,
       [&](const TempDir& d) {
         ASSERT_TRUE(d.Write("logs/old.log", ""));
         // The log goes to a directory the user can still write, because its usual place is the
         // door directory, which this case closes.
         ASSERT_TRUE(d.Write("door.cfg", "LogFileName " + d.Path("logs/ZBX.LOG") +
                                             "\n"));
         // Both were created after the loop below gave the tree to nobody, so they would otherwise
         // remain root's.
         if (root) {
           ASSERT_EQ(::chown(d.Path("logs").c_str(), kNobody, kNobody), 0);
           ASSERT_EQ(::chown(d.Path("door.cfg").c_str(), kNobody, kNobody), 0);
         }
         own(d.path(), 0, 0755);
       },
       {"-STDIO", "-D", "node"}, 0,
       {"saves rewrite profile.lst in place, which a crash can tear"},
       "which every save of profile.lst does"},
      {"profile.lst left root's 644", Who::kUser,
       [&](const TempDir& d) { own(d.Path("profile.lst"), 0, 0644); },
       {"-STDIO", "-D", "node"}, 1,
       {"profile.lst cannot be written by ", "every caller's save fails"},
       nullptr},
      {"drop file the door's user cannot read", Who::kUser,
       [&](const TempDir& d) { own(d.Path("node/DOOR.SYS"), 0, 0600); },
       {"-STDIO", "-D", "node"}, 1,
       {"node/DOOR.SYS cannot be read by ", "Permission denied",
        "let that user read it"},
       "no drop file was found"},
      {"node directory the door's user cannot read", Who::kUser,
       [&](const TempDir& d) { own(d.Path("node"), 0, 0700); },
       {"-STDIO", "-D", "node"}, 1,
       {"the directory \"node\" cannot be read by ", "Permission denied"},
       "no drop file was found"},
      {"BBSDir in a door.cfg shared by the nodes", Who::kAny,
       [](const TempDir& d) {
         ASSERT_TRUE(d.Write("door.cfg", "; all nodes\nBBSDir " + d.Path("node") +
                                             "\n"));
         ASSERT_EQ(::mkdir(d.Path("node2").c_str(), 0755), 0);
       },
       {"-STDIO", "-D", "node2"}, 0,
       {"BBSDir in door.cfg (line 2) overrides -D \"node2\"",
        "give each node -D and leave BBSDir out"},
       nullptr},
      {"another node's DORINFO", Who::kAny,
       [](const TempDir& d) {
         // Only node 2's file is left, and without -N the door takes itself to be node 1. The
         // report has to explain that mismatch instead of claiming that nothing was there.
         ASSERT_EQ(::unlink(d.Path("node/DOOR.SYS").c_str()), 0);
         ASSERT_TRUE(d.Write("node/DORINFO2.DEF", Fixture("dorinfo1_ra.def")));
       },
       {"-STDIO", "-D", "node"}, 1,
       {"holds DORINFO2.DEF, which is node 2's drop file, but this is node 1",
        "give the node with -N 2"},
       "no drop file was found"},
      {"unknown option and keyword", Who::kAny,
       [](const TempDir& d) { ASSERT_TRUE(d.Write("door.cfg", "CharSet UTF8\n")); },
       {"-STDOI", "-D", "node"}, -1,
       {"\"-STDOI\" is no option the door knows",
        "door.cfg line 1: CHARSET is no keyword the door knows"},
       nullptr},
      {"-G over a drop file that says no ANSI", Who::kAny,
       [](const TempDir& d) {
         // DOOR.SYS has to go so that CHAIN.TXT is the file read; it says no ANSI, and -G does not
         // rescue the caller.
         ASSERT_EQ(::unlink(d.Path("node/DOOR.SYS").c_str()), 0);
         ASSERT_TRUE(d.Write("node/CHAIN.TXT", Fixture("chain_wwiv5.txt")));
       },
       {"-STDIO", "-D", "node", "-G"}, 1,
       {"its graphics flag replaces -G"},
       "-G on the command line forces ANSI on"},
      {"BBSDir longer than 59 characters", Who::kAny,
       [&](const TempDir& d) {
         ASSERT_TRUE(d.Write(long_node + "/DOOR.SYS", Fixture("door_short_form.sys")));
         // No -D is given, so the configured path must survive at its full length for the drop
         // file to be found.
         ASSERT_TRUE(d.Write("door.cfg", "BBSDir " + d.Path(long_node) + "\n"));
       },
       {"-STDIO"}, 0,
       {"Drop file: @DIR@/" + long_node + "/DOOR.SYS, read as"},
       nullptr},
      {"node from the drop file", Who::kAny,
       [&](const TempDir& d) {
         ASSERT_EQ(::unlink(d.Path("node/DOOR.SYS").c_str()), 0);
         ASSERT_TRUE(d.Write("node/door32.sys", door32_node2));
       },
       {"-STDIO", "-D", "node"}, 0,
       {"Node: 2 (from the drop file)", "\"Rick Greer\", node 2"},
       "Node: 1"},
      {"checked as root", Who::kRoot,
       [&](const TempDir& d) { own(d.Path("node/DOOR.SYS"), kNobody, 0644); },
       {"-STDIO", "-D", "node"}, 0,
       {std::string("sudo -u nobody ") + ZBX_DOOR_BINARY +
        " -CHECK -STDIO -D node (or add --as nobody)"},
       nullptr},
      {"root checking as the BBS's user", Who::kRoot,
       [&](const TempDir& d) {
         // This process stays root, so the verdict about nobody can come only from --as. The state
         // is that of the first case: no profile.lst, and a directory that is root's with mode
         // 0755.
         ASSERT_EQ(::unlink(d.Path("profile.lst").c_str()), 0);
         own(d.path(), 0, 0755);
       },
       {"-STDIO", "-D", "node", "--as", "nobody"}, 1,
       {"Write access, as nobody:",
        "does not let nobody make and rename a file"},
       "this check runs as root"},
  };
  for (const Mistake& c : cases) {
    if (c.who == Who::kRoot && !root) {
      // GTEST_SKIP would leave the whole test, so the skip is printed by hand and the remaining
      // cases still run.
      std::printf("[  SKIPPED ] %s: the tests do not run as root\n", c.what);
      continue;
    }
    TempDir dir;
    InstallDoorFiles(dir);
    // Every case starts from a valid drop file, so that what set_up changes is what the report has
    // to name.
    ASSERT_TRUE(dir.Write("node/DOOR.SYS", Fixture("door_short_form.sys")));
    const bool as_nobody = c.who == Who::kUser && root;
    if (as_nobody) {
      // Everything the user's: the mistake is the one thing that is not.
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
      }
      // The iterator does not yield the directory it starts from, so that one is handed over
      // separately.
      ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    }
    // Must follow the change of owner above, which would otherwise undo the ownership that a
    // mistake depends on.
    c.set_up(dir);
    const CheckRun run = RunCheck(dir.path(), c.args, {}, -1, as_nobody);
    if (c.exit_code >= 0) {
      EXPECT_EQ(run.status, c.exit_code) << c.what << "\n" << run.out;
    }
    // Taken by value because the placeholder is replaced in the copy; the directory's name is not
    // known until the case runs.
    for (std::string text : c.says) {
      if (const std::size_t at = text.find("@DIR@"); at != std::string::npos) {
        text.replace(at, 5, dir.path());
      }
      EXPECT_NE(run.out.find(text), std::string::npos)
          << c.what << ": no \"" << text << "\" in\n" << run.out;
    }
    if (c.never != nullptr) {
      // Advice that contradicts the real cause fails the case even when the right text is printed
      // as well.
      EXPECT_EQ(run.out.find(c.never), std::string::npos) << c.what << "\n" << run.out;
    }
    // So that the directory can be removed, whoever ran.
    for (const char* name : {"", "node"}) ::chmod(dir.Path(name).c_str(), 0755);
  }
}

}  // namespace
