#include "settings/dropfile/drop_select.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/uncut_path.h"
#include "settings/dropfile/dropfile_search.h"
#include "tests/settings/dropfile/drop_test_util.h"

namespace kit {
namespace {

using test_support::FakeEnv;
using test_support::Fixture;
using test_support::InDirectory;
using test_support::SetMtime;
using test_support::TempDir;
using test_support::WriteFile;

// File ages are offsets from this fixed time, so no result depends on when the test runs or how
// fast the files are written.
constexpr long kT = 1700000000;

// The file name the chosen path ends in.
std::string ChosenName(const std::optional<DropChoice>& c) {
  // An empty choice becomes a word no case expects, so a failed search shows up as a plain text
  // mismatch instead of a bad dereference.
  return c ? std::filesystem::path(c->path).filename().string() : "(none)";
}

// GoogleTest builds a new fixture object for each test, so files left by one test are not seen by
// the next.
class DropSelectTest : public ::testing::Test {
 protected:
  // Writes `name` into `dir` with a given modification time.
  void Put(const std::string& dir, const std::string& name, long mtime,
           const std::string& bytes = "x\r\n") {
    // The write comes first because writing sets the modification time to now; the other way round
    // the chosen time would be lost.
    WriteFile(dir + "/" + name, bytes);
    SetMtime(dir + "/" + name, mtime);
  }
  // With the default empty map the search sees no variables at all, so RA or BBS set on the
  // machine running the tests cannot change a result.
  std::optional<DropChoice> Choose(const std::string& info_path,
                                   std::uint16_t node = 1,
                                   std::map<std::string, std::string> env = {}) {
    return ChooseDropFile(info_path, node, FakeEnv(std::move(env)));
  }

  // Must stay declared before cwd_, whose initializer uses it. Members are destroyed in reverse,
  // so the old working directory is restored before the scratch directory object goes.
  TempDir scratch_;
  // The current directory holds nothing unless a test puts files there.
  InDirectory cwd_{scratch_.Sub("cwd")};
};

TEST_F(DropSelectTest, NodeDorInfoNames) {
  // One character stands for the node: digits up to 9, then letters, so 12 gives 'A' + 2 = 'C' and
  // 35 gives 'Z'. From 36 on no character is left and the name falls back to DORINFO1.DEF.
  const struct {
    int node;
    const char* name;
  } cases[] = {{0, "DORINFO0.DEF"},  {1, "DORINFO1.DEF"},  {9, "DORINFO9.DEF"},
               {10, "DORINFOA.DEF"}, {12, "DORINFOC.DEF"}, {35, "DORINFOZ.DEF"},
               {36, "DORINFO1.DEF"}, {40, "DORINFO1.DEF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(NodeDorInfoName(static_cast<std::uint16_t>(c.node)), c.name) << c.node;
  }
}

// The search order with each name's kind, as the BBSes' files are told apart.
TEST_F(DropSelectTest, SearchOrderWithKinds) {
  // Built for node 12, whose own DORINFOC.DEF stands directly before the general DORINFO1.DEF. The
  // order matters as much as the kinds, since an earlier entry wins near ties.
  const std::vector<std::pair<std::string, DropKind>> golden = {
      {"EXITINFO.BBS", DropKind::kExitInfo}, {"DORINFOC.DEF", DropKind::kDorInfo},
      {"DORINFO1.DEF", DropKind::kDorInfo},  {"CHAIN.TXT", DropKind::kChain},
      {"SFDOORS.DAT", DropKind::kSfDoors},   {"DOOR.SYS", DropKind::kDoorSys},
      {"CALLINFO.BBS", DropKind::kCallInfo}, {"SFMAIN.DAT", DropKind::kSfDoors},
      {"SFFILE.DAT", DropKind::kSfDoors},    {"SFMESS.DAT", DropKind::kSfDoors},
      {"SFSYSOP.DAT", DropKind::kSfDoors},   {"DOOR32.SYS", DropKind::kDoor32},
  };
  std::vector<std::pair<std::string, DropKind>> table;
  for (const DropTableEntry& e : DropNameTable(12)) table.emplace_back(e.name, e.kind);
  EXPECT_EQ(table, golden);
  // Only the last part of the path counts, in any letter case, and the whole name must match: a
  // missing node character or an added suffix gives no kind.
  EXPECT_EQ(KindOfDropPath("/bbs/node3/Door32.Sys"), DropKind::kDoor32);
  EXPECT_EQ(KindOfDropPath("/bbs/dorinfo.def"), std::nullopt);
  EXPECT_EQ(KindOfDropPath("/bbs/DOOR.SYS.bak"), std::nullopt);
}

// A later table entry wins only when more than 10 seconds newer.
TEST_F(DropSelectTest, NewerByMoreThanTenSeconds) {
  // DORINFO1.DEF stands earlier in the table, so DOOR.SYS has to beat it by age: 10 seconds newer
  // is not enough, 11 is, and an older file does not win.
  const struct {
    long door_sys_offset;
    const char* chosen;
  } cases[] = {{10, "DORINFO1.DEF"}, {11, "DOOR.SYS"}, {12, "DOOR.SYS"},
               {-30, "DORINFO1.DEF"}};
  for (const auto& c : cases) {
    // A directory for each offset keeps one case's files out of the next case's search.
    const std::string dir = scratch_.Sub("n" + std::to_string(c.door_sys_offset));
    Put(dir, "DORINFO1.DEF", kT);
    Put(dir, "DOOR.SYS", kT + c.door_sys_offset);
    EXPECT_EQ(ChosenName(Choose(dir)), c.chosen) << c.door_sys_offset;
  }
}

TEST_F(DropSelectTest, NodeDorInfoStandsForDorInfo1) {
  const std::string dir = scratch_.Sub("node3");
  Put(dir, "DORINFO3.DEF", kT);
  Put(dir, "DORINFO1.DEF", kT + 100);  // skipped: the node's file was chosen
  // Without the skip, DORINFO1.DEF would win here, being 100 seconds newer than the node's file.
  EXPECT_EQ(ChosenName(Choose(dir, 3)), "DORINFO3.DEF");
  // Later entries still compare with the node's file: CHAIN.TXT is newer
  // than DORINFO3.DEF, not than the skipped DORINFO1.DEF.
  Put(dir, "CHAIN.TXT", kT + 100);
  EXPECT_EQ(ChosenName(Choose(dir, 3)), "CHAIN.TXT");
  // Node 4 has no file of its own, so DORINFO1.DEF is considered again. CHAIN.TXT has the same
  // time, kT + 100, and so does not displace it.
  EXPECT_EQ(ChosenName(Choose(dir, 4)), "DORINFO1.DEF");
}

TEST_F(DropSelectTest, NodeFromTaskPicksItsDorInfo) {
  const std::string dir = scratch_.Sub("nodes");
  for (const char* name : {"DORINFO3.DEF", "DORINFO5.DEF", "DORINFOC.DEF",
                           "DORINFO1.DEF"}) {
    // Equal times leave the node number as the only thing that can decide between the files.
    Put(dir, name, kT);
  }
  const struct {
    // When given, this text settles the node ahead of the command line: "5" beats 3. A null
    // pointer leaves the command line's number in force.
    const char* task;
    int cmdline_node;
    const char* chosen;
  } cases[] = {{"5", 3, "DORINFO5.DEF"},
               {nullptr, 3, "DORINFO3.DEF"},
               {nullptr, 12, "DORINFOC.DEF"},
               {nullptr, 40, "DORINFO1.DEF"}};
  for (const auto& c : cases) {
    const std::uint16_t node = SettleNode(c.task, std::nullopt, c.cmdline_node);
    EXPECT_EQ(ChosenName(Choose(dir, node)), c.chosen) << c.cmdline_node;
  }
}

TEST_F(DropSelectTest, DirectoryOrder) {
  // Directories are filled from the last searched to the first, and each new file is older than or
  // as old as those before. It still wins, because ages are compared only within one directory and
  // the first directory with a drop file ends the search.
  const std::string info = scratch_.Sub("info");
  const std::string ra = scratch_.Sub("ra");
  const std::string bbs = scratch_.Sub("bbs");
  Put(bbs, "DOOR.SYS", kT + 1000);
  const std::map<std::string, std::string> env = {{"RA", ra}, {"BBS", bbs}};
  EXPECT_EQ(Choose("", 1, env)->dir, bbs);
  Put(ra, "CHAIN.TXT", kT);
  EXPECT_EQ(Choose("", 1, env)->dir, ra);
  Put(".", "SFDOORS.DAT", kT);  // the current directory before $RA and $BBS
  EXPECT_EQ(Choose("", 1, env)->dir, "./");
  EXPECT_EQ(ChosenName(Choose("", 1, env)), "SFDOORS.DAT");
  Put(info, "CALLINFO.BBS", kT - 1000);  // -D / BBSDir first
  EXPECT_EQ(Choose(info, 1, env)->dir, info);
  // No path and no variables are given, yet SFDOORS.DAT is found: the current directory is
  // searched regardless.
  EXPECT_FALSE(Choose("", 1, {}) == std::nullopt);
  // The relative name works because cwd_ made the scratch directory current. With this file gone,
  // no searched place holds a drop file.
  std::filesystem::remove("SFDOORS.DAT");
  EXPECT_EQ(Choose("", 1, {}), std::nullopt);
}

TEST_F(DropSelectTest, InfoPathNamingAFile) {
  const std::string dir = scratch_.Sub("named");
  Put(dir, "EXITINFO.BBS", kT + 100);  // would win a search
  Put(dir, "door.sys", kT);
  Put(dir, "dorinfo7.def", kT);
  Put(dir, "notes.txt", kT);
  // A path that names a drop file is taken as it stands, without comparing ages or node numbers.
  // The letter case may differ from the disk's, and a backslash also separates the directory from
  // the name.
  const struct {
    std::string info_path;
    DropKind kind;
    const char* chosen;
  } cases[] = {
      {dir + "/door.sys", DropKind::kDoorSys, "door.sys"},
      {dir + "/DOOR.SYS", DropKind::kDoorSys, "door.sys"},
      {dir + "\\door.sys", DropKind::kDoorSys, "door.sys"},
      {dir + "/dorinfo7.def", DropKind::kDorInfo, "dorinfo7.def"},
      {dir, DropKind::kExitInfo, "EXITINFO.BBS"},  // a directory: searched
  };
  for (const auto& c : cases) {
    // Node 2 differs from the 7 in dorinfo7.def, which shows that a named file need not belong to
    // the caller's node.
    const auto choice = Choose(c.info_path, 2);
    ASSERT_TRUE(choice) << c.info_path;
    EXPECT_EQ(choice->kind, c.kind) << c.info_path;
    EXPECT_EQ(ChosenName(choice), c.chosen) << c.info_path;
  }
  const auto direct = Choose(dir + "/door.sys");
  // The directory part is reported without the file name or a trailing slash.
  EXPECT_EQ(direct->dir, dir);
  // Not a drop-file name, or a missing file: the search takes the path as a
  // directory and finds nothing there.
  EXPECT_EQ(Choose(dir + "/notes.txt"), std::nullopt);
  // EXITINFO.BBS lies in the same directory, but a missing named file does not make the search
  // fall back to its neighbours.
  EXPECT_EQ(Choose(dir + "/CHAIN.TXT"), std::nullopt);
}

TEST_F(DropSelectTest, OnlyRegularFilesWithAnyCaseName) {
  const std::string dir = scratch_.Sub("kinds");
  // This name comes first in the table, so the directory would be chosen if the search did not
  // insist on regular files.
  std::filesystem::create_directory(dir + "/EXITINFO.BBS");
  Put(dir, "Chain.Txt", kT);
  const auto choice = Choose(dir);
  EXPECT_EQ(ChosenName(choice), "Chain.Txt");
  EXPECT_EQ(choice->kind, DropKind::kChain);
}

TEST_F(DropSelectTest, LinuxPathsLongerThanDosOnesAreFound) {
  // DOS stopped at 79 characters; a Linux node directory may be far longer.
  const std::string base = scratch_.path() + "/";
  // "/DOOR.SYS" adds 9 characters, so these directories give file paths of 79, 80 and 209: at the
  // DOS limit, just over it and far beyond.
  for (const std::size_t length : {70u, 71u, 200u}) {
    // The subtraction is unsigned, so the scratch path with its slash must be shorter than 70
    // characters.
    const std::string dir = base + std::string(length - base.size(), 'd');
    std::filesystem::create_directories(dir);
    Put(dir, "DOOR.SYS", kT);
    EXPECT_TRUE(Choose(dir).has_value()) << length;
    const auto named = Choose(dir + "/DOOR.SYS");  // the file itself
    ASSERT_TRUE(named.has_value()) << length;
    EXPECT_EQ(ChosenName(named), "DOOR.SYS");
  }
}

TEST(UncutPathTest, TheWholePathWhileTheFieldHoldsItsCut) {
  // Both paths are far longer than the field, and they differ from the first character, so their
  // cut copies cannot be confused.
  const std::string long_dir(100, 'd');
  const std::string other(100, 'o');
  const std::string short_dir = "/bbs/node1";
  struct Case {
    const char* what;
    std::string field;  // what od_control.info_path holds (width 60)
    std::vector<const std::string*> whole;
    std::string expected;
  };
  // A field of 60 keeps 59 characters and the closing NUL. The whole path whose cut equals the
  // field is returned; if none matches, the field's own text stands, so a path set by the program
  // is not overridden.
  const std::vector<Case> cases = {
      {"cut copy in the field", long_dir.substr(0, 59), {&long_dir},
       long_dir},
      {"later setting first", other.substr(0, 59), {&other, &long_dir}, other},
      {"earlier setting still in the field", long_dir.substr(0, 59),
       {&other, &long_dir}, long_dir},
      {"program set the field", "/mine", {&long_dir}, "/mine"},
      {"short path fits the field", short_dir, {&short_dir}, short_dir},
      {"nothing given", "", {}, ""},
  };
  for (const Case& c : cases) {
    std::string got;
    // A braced list has its length fixed in the source, so each number of candidates needs its own
    // call. The last branch reads exactly two.
    switch (c.whole.size()) {
      case 0: got = UncutPath(c.field, 60, {}); break;
      case 1: got = UncutPath(c.field, 60, {c.whole[0]}); break;
      default: got = UncutPath(c.field, 60, {c.whole[0], c.whole[1]}); break;
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST_F(DropSelectTest, CustomNameSearch) {
  const std::string bbs = scratch_.Sub("bbs");
  Put(bbs, "mydoor.inf", kT);
  // The caller supplies the names here, and the index in the result counts within that list. The
  // path keeps the spelling found on disk, not the one asked for.
  const auto hit = SearchDropDirectories("", {"MYDOOR.INF"}, nullptr,
                                         FakeEnv({{"BBS", bbs}}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->index, 0);
  EXPECT_EQ(hit->path, bbs + "/mydoor.inf");
  EXPECT_EQ(hit->dir, bbs);
}

TEST_F(DropSelectTest, ExitInfoNeedsDorInfo1BesideIt) {
  for (const char* record : {"exitinfo_ra2.bbs", "exitinfo_quickbbs.bbs"}) {
    const std::string dir = scratch_.Sub(record);
    Put(dir, "EXITINFO.BBS", kT, Fixture(record));
    // The choice itself succeeds without the companion file; only reading it fails, with an error
    // that names what is missing.
    const auto choice = Choose(dir);
    ASSERT_EQ(ChosenName(choice), "EXITINFO.BBS");
    DropFields f;
    std::string raw, err;
    EXPECT_FALSE(ReadDropChoice(*choice, &f, &raw, &err)) << record;
    EXPECT_NE(err.find("DORINFO1.DEF"), std::string::npos) << err;
  }
}

TEST_F(DropSelectTest, ExitInfoWithDorInfo1) {
  const struct {
    const char* record;
    int time_left;
    int security;
    int screen_length;
    std::optional<int> avatar;
    bool clearing;  // UserInfo.Attribute bit 1: off in the RA 2.x record
  } cases[] = {{"exitinfo_ra2.bbs", 75, 100, 24, 1, false},
               {"exitinfo_quickbbs.bbs", 33, 20, 23, std::nullopt, true}};
  for (const auto& c : cases) {
    const std::string dir = scratch_.Sub(std::string("with_") + c.record);
    Put(dir, "EXITINFO.BBS", kT, Fixture(c.record));
    // The companion is found in lower case too. Being older and later in the table, it cannot win
    // the choice from EXITINFO.BBS.
    Put(dir, "dorinfo1.def", kT - 5, Fixture("dorinfo1_ra.def"));
    const auto choice = Choose(dir);
    ASSERT_EQ(ChosenName(choice), "EXITINFO.BBS");
    DropFields f;
    std::string raw, err;
    ASSERT_TRUE(ReadDropChoice(*choice, &f, &raw, &err)) << err;
    EXPECT_EQ(f.info_type, OD_DROP_EXITINFO);
    EXPECT_EQ(f.user_name, "Mary-Ann Smith") << c.record;
    EXPECT_EQ(f.user_ansi, 1) << c.record;
    EXPECT_EQ(f.baud, 38400u) << "from DORINFO1.DEF";
    EXPECT_EQ(f.time_left, c.time_left) << c.record;
    EXPECT_EQ(f.security, c.security) << c.record;
    EXPECT_EQ(f.screen_length, c.screen_length) << c.record;
    EXPECT_EQ(f.user_avatar.has_value(), c.avatar.has_value()) << c.record;
    EXPECT_EQ(f.screen_clearing, c.clearing) << c.record;
    OdControl od{};
    // Starting from the opposite state proves that bit 0x02 is really set or cleared, while 0x04
    // has to survive: 0x06 becomes 0x04 in the first case, and 0x04 becomes 0x06 in the second.
    od.user_attribute = c.clearing ? 0x04 : 0x06;  // the other way round
    ApplyDropFields(f, false, &od);
    EXPECT_EQ(od.user_attribute, c.clearing ? 0x06 : 0x04) << c.record;
    // The raw bytes are those of EXITINFO.BBS alone, although fields came from both files.
    EXPECT_EQ(raw, Fixture(c.record));
  }
  const std::string dir = scratch_.Sub("short_record");
  // DORINFO1.DEF is present this time, so the failure comes from the shortened record and not from
  // a missing companion.
  Put(dir, "EXITINFO.BBS", kT, Fixture("exitinfo_quickbbs.bbs").substr(0, 452));
  Put(dir, "DORINFO1.DEF", kT, Fixture("dorinfo1_ra.def"));
  DropFields f;
  std::string raw, err;
  EXPECT_FALSE(ReadDropChoice(*Choose(dir), &f, &raw, &err));
}

}  // namespace
}  // namespace kit
