// zbx-profiles backup, restore, check --repair and edit over a store of
// 1,000 profiles.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_io.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tools/profiles/profile_formats.h"
#include "tools/profiles/profiles_cli.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::MakeProfile;
using test_support::NumberedProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::TempDir;

// Runs the store commands on real files and compares the bytes they leave with a string built in
// the test. Each test writes its own store into a temporary directory, and later steps start from
// what earlier ones left there. After refused commands the same comparison is made again, so a
// refusal that touched the file would show up.
constexpr char kFile[] = "profile.lst";
// A record is 30 bytes of name followed by text lines of 48 bytes each, so record k, counted from
// 0, starts at byte k * 846.
constexpr std::size_t kRecord = 846;

using test_support::Tool;
using test_support::ToolRun;

// Where two stores first differ ("" when equal), not a megabyte of bytes.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  std::size_t k = 0;
  while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
  // When one store is a prefix of the other, k is the shorter size. The record number counts from
  // 0: byte 423126 is in record 500, which the tool calls profile 501.
  return "sizes " + std::to_string(got.size()) + "/" +
         std::to_string(want.size()) + ", first difference at byte " +
         std::to_string(k) + " (record " + std::to_string(k / kRecord) + ")";
}

// Record n is named "Pilot n", and the whole comes to 1000 * 846 = 846000 bytes, the figure the
// backup message must give.
std::string Thousand() {
  std::vector<prf> store;
  for (int n = 0; n < 1000; ++n) store.push_back(NumberedProfile(n));
  return ProfileBytes(store);
}

TEST(ProfilesStoreCommands, BackupAndRestorePutTheWholeStoreBack) {
  TempDir home;  // the sysop's, where the backup goes
  home.Enter();
  // The door directory is not entered: -d points the tool at the store, while zbx.bak is still
  // looked up in the current directory, home.
  TempDir door;
  const std::string store = Thousand();
  // Four bytes too few for a record follow the last one; the backup must leave them out and
  // mention them.
  ASSERT_TRUE(door.Write(kFile, store + "torn"));
  const std::string d = door.path();

  const ToolRun backup = Tool({"-d", d, "backup", "zbx.bak"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_NE(backup.out.find("backed up 1000 profiles (846000 bytes) to zbx.bak"),
            std::string::npos)
      << backup.out;
  EXPECT_NE(backup.err.find("the 4 bytes after the last whole record"),
            std::string::npos);
  EXPECT_EQ(FirstDifference(home.Read("zbx.bak"), store), "");
  EXPECT_EQ(home.EntryCount(), 1) << "no temporary file left behind";

  // Callers and the sysop change things; the restore undoes all of it.
  ASSERT_EQ(Tool({"-d", d, "remove", "Pilot 7"}).status, 0);
  ASSERT_EQ(Tool({"-d", d, "rename", "Pilot 8", "Eight"}).status, 0);
  const ToolRun restore = Tool({"-d", d, "restore", "zbx.bak"});
  ASSERT_EQ(restore.status, 0) << restore.err;
  // The remove took one profile away and the rename none, hence 999.
  EXPECT_NE(restore.out.find("restored 1000 profiles from zbx.bak (the store "
                             "held 999 profiles)"),
            std::string::npos)
      << restore.out;
  // The restored file equals the store without the torn tail it had at the start.
  EXPECT_EQ(FirstDifference(door.Read(kFile), store), "");

  // What is no copy of the store is refused, and nothing changes.
  ASSERT_TRUE(home.Write("export.txt", Tool({"-d", d, "export"}).out));
  ASSERT_TRUE(home.Write("short.bak", store.substr(0, 2000)));
  // In turn: text instead of records, 2000 bytes (two records and 308 bytes over), no such file,
  // and a directory.
  for (const char* bad : {"export.txt", "short.bak", "missing.bak", "."}) {
    const ToolRun run = Tool({"-d", d, "restore", bad});
    EXPECT_EQ(run.status, 1) << bad;
    EXPECT_NE(run.err.find("nothing changed"), std::string::npos)
        << bad << ": " << run.err;
  }
  EXPECT_EQ(FirstDifference(door.Read(kFile), store), "");
  EXPECT_EQ(Tool({"-d", d, "backup"}).status, profiles_tool::kExitUsage);
}

TEST(ProfilesStoreCommands, CheckRepairKeepsEveryWholeRecord) {
  TempDir dir;
  dir.Enter();
  const std::string store = Thousand();
  // A save written in place that was cut off: half a record at the end.
  ASSERT_TRUE(dir.Write(kFile, store + std::string(423, 'x')));
  EXPECT_EQ(Tool({"check"}).status, 1);

  const ToolRun repair = Tool({"check", "--repair"});
  // Status 0 means nothing is left to settle after the repair; the twins below give 1 although the
  // tail was dropped.
  EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
  EXPECT_NE(repair.out.find("repaired: kept every whole record (1000 "
                            "profiles), dropped the 423 bytes"),
            std::string::npos)
      << repair.out;
  EXPECT_EQ(FirstDifference(dir.Read(kFile), store), "");
  EXPECT_EQ(Tool({"check"}).status, 0);
  EXPECT_NE(Tool({"check", "--repair"}).out.find("nothing to repair"),
            std::string::npos);
  EXPECT_EQ(FirstDifference(dir.Read(kFile), store), "");

  // What only the sysop can decide stays, and is named.
  const std::string twins = store + ProfileBytes({MakeProfile("PILOT 3", {"x"})});
  ASSERT_TRUE(dir.Write(kFile, twins + "z"));
  const ToolRun left = Tool({"check", "--repair"});
  EXPECT_EQ(left.status, 1);
  EXPECT_NE(left.out.find("1 problem remains"), std::string::npos) << left.out;
  EXPECT_EQ(FirstDifference(dir.Read(kFile), twins), "");
}

TEST(ProfilesStoreCommands, EditRewritesOneLineAndNothingElse) {
  TempDir dir;
  dir.Enter();
  // The twins become profiles 1001 and 1002, and differ only in case.
  const std::string store = Thousand() + ProfileBytes({MakeProfile("Twin", {"a"}),
                                                       MakeProfile("twin", {"b"})});
  ASSERT_TRUE(dir.Write(kFile, store));

  const ToolRun edit = Tool({"edit", "pilot 500", "3", "`bright red`caf\xc3\xa9 \xe2\x96\x91"});
  ASSERT_EQ(edit.status, 0) << edit.err;
  EXPECT_NE(edit.out.find("profile 501 line 3: \"Pilot 500 line 2\" is now "
                          "\"`bright red`caf\xc3\xa9 \xe2\x96\x91\""),
            std::string::npos)
      << edit.out;
  std::string want = store;
  // 500 * 846 + 30 + 2 * 48 = 423126, the first byte of the third line.
  const std::size_t at = 500 * kRecord + 30 + 2 * 48;
  // The UTF-8 arguments are stored as CP437, one byte for each character: 0x82 for the accented e
  // and 0xb0 for the light shade.
  const std::string typed = "`bright red`caf\x82 \xb0";
  // The text takes 18 bytes and the other 30 must be zero, so nothing of the old line stays behind
  // it.
  want.replace(at, 48, typed + std::string(48 - typed.size(), '\0'));
  EXPECT_EQ(FirstDifference(dir.Read(kFile), want), "");
  // An empty TEXT is valid and blanks the line; leaving TEXT out is a usage error, as the table
  // below shows.
  ASSERT_EQ(Tool({"edit", "Pilot 500", "3", ""}).status, 0);
  want.replace(at, 48, std::string(48, '\0'));
  EXPECT_EQ(FirstDifference(dir.Read(kFile), want), "");

  struct Refusal {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Malformed arguments give 2; well-formed ones that the text rules or the store turn down give
  // 1. 48 characters would fill the whole field, one more than allowed. Index 5 exists but is
  // Pilot 4, and --index only chooses among profiles of the given name.
  const std::vector<Refusal> refusals = {
      {{"edit", "Pilot 1", "17", "x"}, 2, "LINE is a line number from 1 to 16"},
      {{"edit", "Pilot 1", "0", "x"}, 2, "LINE is a line number"},
      {{"edit", "Pilot 1", "1"}, 2, "edit takes NAME LINE TEXT"},
      {{"edit", "Pilot 1", "1", std::string(48, 'y')}, 1, "at most 47"},
      {{"edit", "Pilot 1", "1", "a\x1b[2J"}, 1, "control character"},
      {{"edit", "Pilot 1", "1", "\xe2\x82\xac"}, 1, "no CP437"},
      {{"edit", "Nobody", "1", "x"}, 1, "no profile is named \"Nobody\""},
      {{"edit", "TWIN", "1", "x"}, 1, "has 2 profiles; choose one with --index"},
      {{"edit", "TWIN", "1", "x", "--index", "5"}, 1, "profile 5 is not"},
  };
  for (const Refusal& r : refusals) {
    const ToolRun run = Tool(r.args);
    EXPECT_EQ(run.status, r.status) << r.args[1] << " " << run.err;
    EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(FirstDifference(dir.Read(kFile), want), "");
  // The index is the profile's number in the whole file, not its place among the twins, so 1002 is
  // element 1001. The stored name keeps its own case.
  ASSERT_EQ(Tool({"edit", "TWIN", "1", "second", "--index", "1002"}).status, 0);
  EXPECT_EQ(test_support::Describe(ParseProfiles(dir.Read(kFile))[1001]),
            "twin|second");
}

}  // namespace
