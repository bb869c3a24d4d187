/*
 * Takes drop files through a whole door session and compares the bytes on disk before and after. A
 * session copies fixture files into a temporary node directory, lets SetUpCaller read them into an
 * OdControl and a DropState, changes the time or security held there, and passes the same pair to
 * WriteBackDropFile. The tests then check that the fields the BBS reads back hold the new values
 * and that the rest is as it was. WriteBackTest keeps the pair and the directory as members, so a
 * loop of cases reuses them and empties the directory after each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fixed_text.h"
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/drop_text.h"
#include "tests/settings/dropfile/drop_test_util.h"

namespace kit {
namespace {

using test_support::FakeEnv;
using test_support::Fixture;
using test_support::ReadFile;
using test_support::SetMtime;
using test_support::TempDir;
using test_support::WriteFile;

constexpr std::int16_t kTimeAfterDoor = 12;
constexpr int kMinutesCut = 3;  // given back: 15 minutes are written
constexpr std::uint16_t kSecurityAfterDoor = 0;  // as after a lock-out

class WriteBackTest : public ::testing::Test {
 protected:
  // Reads `files` (name -> fixture) from a node directory as start-up
  // would, then ends the session with the time and security above.
  void StartAndEnd(const std::map<std::string, std::string>& files) {
    dir_ = scratch_.Sub("node");
    for (const auto& [name, fixture] : files) {
      WriteFile(dir_ + "/" + name, Fixture(fixture));
      // A fixed old time lets a test tell an untouched file from one rewritten with the same
      // bytes, since a new write would move the time.
      SetMtime(dir_ + "/" + name, 1600000000);
    }
    fixed_text::Assign(od_.info_path, dir_);
    std::string err;
    // ASSERT_* needs a function returning void. A failure here leaves this helper, not the test
    // that called it.
    ASSERT_EQ(SetUpCaller(StartupFacts{}, HeldSettings{}, FakeEnv({}), &od_,
                          &drop_, &err),
              CallerSetup::kDropFile)
        << err;
    // Must come after SetUpCaller, which sets user_timelimit from the file it reads.
    od_.user_timelimit = kTimeAfterDoor;
    // The write-back adds these minutes to the time left: 12 + 3 = 15.
    drop_.minutes_cut = kMinutesCut;
    od_.user_security = kSecurityAfterDoor;
    ASSERT_TRUE(WriteBackDropFile(od_, drop_, &err)) << err;
  }

  // A set, because directory_iterator gives the names in no fixed order.
  std::set<std::string> DirEntries() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      out.insert(e.path().filename().string());
    }
    return out;
  }

  TempDir scratch_;
  std::string dir_;
  OdControl od_{};
  DropState drop_;
};

// Read, end the session, read back: the time left and security lines hold
// the session's values, every other line and line end is as it was.
TEST_F(WriteBackTest, TextFilesChangeOnlyTheirTimeAndSecurityLines) {
  // `changed` maps a line number, counted from 1, to its expected text. The time is 15 minutes (12
  // + 3) or, where the format counts seconds, 15 * 60 = 900. An empty map expects no line to
  // change.
  const struct {
    const char* fixture;
    const char* name;
    std::map<int, std::string> changed;
  } cases[] = {
      {"door_gap_52.sys", "DOOR.SYS", {{15, "0"}, {18, "900"}, {19, "15"}}},
      {"door_gap_31_padded.sys",
       "door.sys",
       {{15, "0"}, {18, "900"}, {19, "15"}}},
      {"door_wwiv_no_colon.sys",
       "DOOR.SYS",
       {{15, "0"}, {18, "900"}, {19, "15"}}},
      {"door_short_form.sys", "DOOR.SYS", {{4, "15"}}},
      // Line 1 " COM1: 8N1" after a byte-order mark, bare CR line ends: the
      // GAP form still, so line 4 (the node) stays.
      {"door_gap_bom_blank.sys",
       "DOOR.SYS",
       {{15, "0"}, {18, "900"}, {19, "15"}}},
      // Neither form for certain: the file is left as it was.
      {"door_unsure_form.sys", "DOOR.SYS", {}},
      {"chain_30_lines.txt", "CHAIN.TXT", {{11, "0"}, {16, "900"}}},
      {"chain_wwiv5.txt", "chain.txt", {{11, "0"}, {16, "900"}}},
      {"sfdoors_no_last_eol.dat", "SFDOORS.DAT", {{7, "15"}, {11, "0"}}},
      {"sfdoors_no_last_eol.dat", "SFSYSOP.DAT", {{7, "15"}, {11, "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    StartAndEnd({{c.name, c.fixture}});
    const std::string before = Fixture(c.fixture);
    const std::string after = ReadFile(dir_ + "/" + c.name);
    const DropLines old_lines(before);
    const DropLines new_lines(after);
    // Checked before the loop, so that both files have each line number it asks for.
    ASSERT_EQ(new_lines.count(), old_lines.count());
    for (int i = 1; i <= old_lines.count(); ++i) {
      const auto it = c.changed.find(i);
      EXPECT_EQ(new_lines.Line(i),
                it == c.changed.end() ? old_lines.Line(i) : it->second)
          << "line " << i;
    }
    // The line texts compared above do not include their ends. Counting the CRs catches a CR LF
    // turned into a bare LF, or the reverse.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\r'),
              std::count(before.begin(), before.end(), '\r'));
    // A line end after the last line must be neither added nor dropped. The CR count alone would
    // miss a bare LF.
    EXPECT_EQ(after.back() == '\n', before.back() == '\n');
    EXPECT_EQ(DirEntries(), std::set<std::string>{c.name}) << "no temp file left";
    // The next case uses the same directory, often with another file name. A file left over would
    // be a second drop file there and would fail the DirEntries check.
    std::filesystem::remove_all(dir_);
  }
}

// EXITINFO.BBS keeps its size and every byte but TimeLimit and Security.
TEST_F(WriteBackTest, ExitInfoPatchedInPlace) {
  // Offsets count from 0 and point at the low byte of a 16-bit word, with the high byte after it.
  const struct {
    const char* fixture;
    std::size_t time_at;
    std::size_t security_at;
    std::size_t elapsed_at;
  } cases[] = {{"exitinfo_ra2.bbs", 1293, 691, 721},
               {"exitinfo_quickbbs.bbs", 435, 373, 387}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // DORINFO1.DEF is a second drop file beside the first. EXITINFO.BBS is the one patched, and
    // the other must keep its bytes.
    StartAndEnd({{"EXITINFO.BBS", c.fixture}, {"DORINFO1.DEF", "dorinfo1_ra.def"}});
    const std::string before = Fixture(c.fixture);
    const std::string after = ReadFile(dir_ + "/EXITINFO.BBS");
    ASSERT_EQ(after.size(), before.size());
    // Only the places that differ are checked against the three words. A byte in those words that
    // happens to keep its value is no failure.
    std::set<std::size_t> differ;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != after[i]) differ.insert(i);
    }
    const std::set<std::size_t> fields = {c.time_at,     c.time_at + 1,
                                          c.security_at, c.security_at + 1,
                                          c.elapsed_at,  c.elapsed_at + 1};
    // The minutes used in the door are added to the minutes used today.
    const auto s16 = [](const std::string& b, std::size_t at) {
      // Each byte goes through unsigned char first. Where char is signed, a low byte of 0x80 or
      // more would otherwise widen to a negative int and overwrite the high byte.
      return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) |
                                       static_cast<unsigned char>(b[at + 1])
                                           << 8);
    };
    // Reads the low byte alone, so the fixture's limit has to be below 256. A limit of 60 with 15
    // written back would mean 45 minutes used.
    const int used = static_cast<unsigned char>(before[c.time_at]) - 15;
    EXPECT_EQ(s16(after, c.elapsed_at), s16(before, c.elapsed_at) + used);
    for (std::size_t i : differ) EXPECT_TRUE(fields.count(i)) << "byte " << i;
    EXPECT_EQ(static_cast<unsigned char>(after[c.time_at]), 15);
    EXPECT_EQ(after[c.time_at + 1], 0);
    EXPECT_EQ(after[c.security_at], 0);
    EXPECT_EQ(after[c.security_at + 1], 0);
    EXPECT_EQ(ReadFile(dir_ + "/DORINFO1.DEF"), Fixture("dorinfo1_ra.def"));
    std::filesystem::remove_all(dir_);
  }
}

// A TimeLimit word past 32767 is read as 32767 minutes; the minutes used
// are charged from that, not from the raw word, in both layouts.
TEST(ExitInfoRoundTripTest, MinutesUsedCountFromTheTimeTheDoorStartedWith) {
  const struct {
    const char* fixture;
    std::size_t time_at;
    std::size_t elapsed_at;
  } layouts[] = {{"exitinfo_ra2.bbs", 1293, 721},
                 {"exitinfo_quickbbs.bbs", 435, 387}};
  // Low byte first, whatever the host's byte order: 40000 (0x9C40) is stored as 40 9C.
  const auto put16 = [](std::string* b, std::size_t at, unsigned v) {
    (*b)[at] = static_cast<char>(v & 0xFF);
    (*b)[at + 1] = static_cast<char>(v >> 8);
  };
  const auto get16 = [](const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) |
           static_cast<unsigned char>(b[at + 1]) << 8;
  };
  // Elapsed starts at 15 in each case. For 65535 and 2 minutes, the door starts with 32767 and
  // ends with 32765, so 2 are used and elapsed becomes 17. Counted from the raw word it would be
  // 65535 - 32765 = 32770 minutes.
  const struct {
    unsigned time_limit;
    int minutes_in_door;
    int elapsed_after;
    int time_after;
  } cases[] = {
      {40000, 0, 15, 32767}, {65535, 0, 15, 32767}, {65535, 2, 17, 32765},
      {32767, 5, 20, 32762}, {60, 2, 17, 58},
  };
  for (const auto& l : layouts) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(l.fixture) + " TimeLimit " +
                   std::to_string(c.time_limit));
      TempDir scratch;
      const std::string dir = scratch.Sub("node");
      std::string record = Fixture(l.fixture);
      put16(&record, l.time_at, c.time_limit);
      put16(&record, l.elapsed_at, 15);
      WriteFile(dir + "/EXITINFO.BBS", record);
      WriteFile(dir + "/DORINFO1.DEF", Fixture("dorinfo1_ra.def"));
      OdControl od{};
      DropState drop;
      fixed_text::Assign(od.info_path, dir);
      std::string err;
      ASSERT_EQ(SetUpCaller(StartupFacts{}, HeldSettings{}, FakeEnv({}), &od,
                            &drop, &err),
                CallerSetup::kDropFile)
          << err;
      EXPECT_EQ(od.user_timelimit, std::min<int>(c.time_limit, 32767));
      od.user_timelimit =
          static_cast<std::int16_t>(od.user_timelimit - c.minutes_in_door);
      ASSERT_TRUE(WriteBackDropFile(od, drop, &err)) << err;
      const std::string after = ReadFile(dir + "/EXITINFO.BBS");
      EXPECT_EQ(get16(after, l.elapsed_at), c.elapsed_after);
      EXPECT_EQ(get16(after, l.time_at), c.time_after);
    }
  }
}

// WriteBackDropFile still returns true for these kinds, as StartAndEnd asserts. The time check
// catches a rewrite that leaves equal bytes.
TEST_F(WriteBackTest, KindsTheBbsDoesNotReadBackStayUntouched) {
  const struct {
    const char* fixture;
    const char* name;
  } cases[] = {{"dorinfo1_ra.def", "DORINFO1.DEF"},
               {"callinfo.bbs", "CALLINFO.BBS"},
               {"door32_telnet.sys", "DOOR32.SYS"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    StartAndEnd({{c.name, c.fixture}});
    EXPECT_EQ(ReadFile(dir_ + "/" + c.name), Fixture(c.fixture));
    EXPECT_EQ(test_support::MtimeOf(dir_ + "/" + c.name), 1600000000);
    std::filesystem::remove_all(dir_);
  }
}

TEST_F(WriteBackTest, NothingWithoutADropFile) {
  OdControl od{};
  DropState drop;
  std::string err;
  EXPECT_TRUE(WriteBackDropFile(od, drop, &err));
  od.od_info_type = OD_DROP_DOORSYS;
  drop.path = scratch_.path() + "/missing/DOOR.SYS";
  drop.raw = Fixture("door_gap_52.sys");
  EXPECT_FALSE(WriteBackDropFile(od, drop, &err));
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
}

}  // namespace
}  // namespace kit
