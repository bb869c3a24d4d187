// zbx-profiles export --ans and the command side of --html: the bulletin's
// rows on terminals of any height, the order and count of profiles, the
// options, and the file written whole. What the page looks like in a
// browser is tested beside the door in tests/e2e/export_page_e2e_test.cc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kit/screen/screen_model.h"
#include "tests/support/game_data.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vterm_screen.h"
#include "tools/profiles/profiles_cli.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::MakeProfile;
using test_support::ProfileBytes;
using test_support::TempDir;
using test_support::TextAt;
using test_support::VtermScreen;

constexpr char kFile[] = "profile.lst";
constexpr int kBlock = 18;  // a profile's 17 rows and the blank one after

constexpr std::uint8_t Attr(int fg, int bg) { return fg + 16 * bg; }

using test_support::Tool;
using test_support::ToolRun;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// "Pilot 1" .. "Pilot n", in store order; Pilot n is the newest.
std::vector<prf> Pilots(int n) {
  std::vector<prf> store;
  for (int k = 1; k <= n; ++k)
    store.push_back(test_support::NumberedProfile(k));
  return store;
}

// The name in the name bar of block `k` of a bulletin fed to `screen`.
template <typename Screen>
std::string NameOfBlock(const Screen& screen, int k, int first_row = 0) {
  return Trimmed(TextAt(screen, first_row + k * kBlock, 26, 30));
}

class ExportCommandTest : public testing::Test {
 protected:
  void SetUp() override { dir_.Enter(); }
  void Store(const std::vector<prf>& records, std::string_view tail = {}) {
    ASSERT_TRUE(dir_.Write(kFile, ProfileBytes(records) + std::string(tail)));
  }
  TempDir dir_;
};

// The bulletin goes down row by row, with moves that stay on their row:
// on a terminal taller than 25 rows every profile lands where it belongs
// (absolute moves made for 25 rows would not), newest first, with the
// bars' colours, and grey on black after it.
TEST_F(ExportCommandTest, BulletinRowsComeOutRightOnATallTerminal) {
  Store(Pilots(7));
  const ToolRun run = Tool({"export", "--ans", "--count", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  VtermScreen tall(4 * kBlock + 2);
  tall.Feed(run.out);
  for (int k = 0; k < 4; ++k) {
    const std::string name = "Pilot " + std::to_string(7 - k);
    EXPECT_EQ(NameOfBlock(tall, k), name) << test_support::DumpScreen(tall);
    EXPECT_EQ(tall.At(k * kBlock, 26).attr, Attr(14, 5)) << k;
    for (int line = 0; line < 16; ++line) {
      const int row = k * kBlock + 1 + line;
      EXPECT_EQ(Trimmed(TextAt(tall, row, 22, 48)),
                name + " line " + std::to_string(line))
          << row;
      const std::uint8_t bar = Attr(15, line % 2 == 0 ? 3 : 7);
      EXPECT_EQ(tall.At(row, 22).attr, bar) << row;
      EXPECT_EQ(tall.At(row, 69).attr, bar) << row;
      EXPECT_EQ(tall.At(row, 70), kit::Cell{}) << row;
      EXPECT_EQ(tall.At(row, 21), kit::Cell{}) << row;
    }
    if (k < 3) {
      EXPECT_EQ(test_support::RowText(tall, k * kBlock + 17), "") << k;
    }
  }
  // The cursor waits on the row after the last profile, in grey on black.
  EXPECT_EQ(tall.cursor_row(), 4 * kBlock - 1);
  EXPECT_EQ(tall.cursor_col(), 0);
  tall.Feed("X");
  EXPECT_EQ(tall.At(4 * kBlock - 1, 0), (kit::Cell{'X', 0x07}));
}

// On a 25-row terminal the bulletin scrolls: the last screenful is the
// bulletin's last 25 rows, and the rows that scrolled in are not painted
// in a bar's colour (a terminal fills them with the current background).
TEST_F(ExportCommandTest, BulletinScrollsCleanlyOnA25RowTerminal) {
  Store(Pilots(3));
  const ToolRun run = Tool({"export", "--ans"});
  ASSERT_EQ(run.status, 0) << run.err;
  const int rows = 3 * kBlock;  // with the cursor's row after the last one
  VtermScreen tall(rows);
  tall.Feed(run.out);
  VtermScreen screen;
  screen.Feed(run.out);
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      ASSERT_EQ(screen.At(r, c), tall.At(rows - kit::kScreenRows + r, c))
          << "row " << r << " col " << c << "\n"
          << test_support::DumpScreen(screen);
    }
  }
}

// --count, --sort and the default order (newest first: the store appends).
TEST_F(ExportCommandTest, BulletinChoosesProfilesByCountAndSort) {
  std::vector<prf> store = {MakeProfile("mira", {"a"}),
                            MakeProfile("Zed", {"b"}),
                            MakeProfile("Alba", {"c"})};
  Store(store);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {{}, {"Alba", "Zed", "mira"}},
      {{"--count", "2"}, {"Alba", "Zed"}},
      {{"--count", "9"}, {"Alba", "Zed", "mira"}},
      {{"--sort", "name"}, {"Alba", "mira", "Zed"}},
      {{"--sort", "index", "--count", "1"}, {"mira"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", "--ans"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    VtermScreen tall(4 * kBlock);
    tall.Feed(run.out);
    std::vector<std::string> names;
    for (int k = 0; k < 4 && !NameOfBlock(tall, k).empty(); ++k) {
      names.push_back(NameOfBlock(tall, k));
    }
    EXPECT_EQ(names, c.names) << testing::PrintToString(c.args);
  }
}

// --avatar: the same screen in AVATAR, which repeats the bars' blanks with
// ^Y and so takes fewer bytes. (AVT/0's clear leaves blanks in cyan on
// black: they look the same, so a blank's foreground is not compared.)
TEST_F(ExportCommandTest, AvatarBulletinDrawsTheSameScreenInFewerBytes) {
  Store({MakeProfile("Nova Reyes",
                     {"`bright cyan`Pilot", "", "caf\x82 \xb0\xb1\xb2"})});
  const ToolRun ansi = Tool({"export", "--ans"});
  const ToolRun avatar = Tool({"export", "--ans", "--avatar"});
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  ASSERT_EQ(avatar.status, 0) << avatar.err;
  kit::ScreenModel a, b;
  b.SetAvatar(true);
  a.Feed(ansi.out);
  b.Feed(avatar.out);
  const auto seen = [](kit::Cell cell) {
    if (cell.ch == ' ') cell.attr &= 0xF0;
    return cell;
  };
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      ASSERT_EQ(seen(b.At(r, c)), seen(a.At(r, c))) << r << "," << c;
    }
  }
  EXPECT_EQ(TextAt(b, 3, 22, 9), "caf\x82 \xb0\xb1\xb2 ");
  EXPECT_NE(avatar.out.find('\x19'), std::string::npos) << "no ^Y repeat";
  EXPECT_LT(avatar.out.size(), ansi.out.size());
  EXPECT_EQ(avatar.out.find("\x1b["), std::string::npos) << "ANSI in AVATAR";
}

TEST_F(ExportCommandTest, WrongUsageAndMissingFilesAreRefusedClearly) {
  Store(Pilots(1));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--html", "--count", "3"}, 2, "does not take \"--count\""},
      {{"--ans", "--title", "x"}, 2, "does not take \"--title\""},
      {{"--ans", "--with-art"}, 2, "does not take \"--with-art\""},
      {{"--html", "a.html", "b.html"}, 2, "does not take \"b.html\""},
      {{"--html", "--sort", "age"}, 2, "--sort takes name or index"},
      {{"--html", "--sort"}, 2, "--sort needs a value"},
      {{"--ans", "--count", "0"}, 2, "--count takes a number"},
      {{"--ans", "--count", "5x"}, 2, "--count takes a number"},
      {{"--html", "--with-art"}, 1, "--with-art needs profile.ans"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
    EXPECT_NE(run.err.find(c.message), std::string::npos)
        << testing::PrintToString(c.args) << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
  ASSERT_EQ(::unlink(kFile), 0);
  const ToolRun none = Tool({"export", "--html", "page.html"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no profile.lst"), std::string::npos) << none.err;
  EXPECT_FALSE(dir_.Exists("page.html"));
  EXPECT_FALSE(dir_.Exists(kFile)) << "an export made a store";
}

// FILE is named from where the sysop stands (not the -d directory), made
// readable as the umask allows (a web server must read it), and replaced
// whole: a new file under the name each time, nothing left beside it. A
// torn tail is left out and said so.
TEST_F(ExportCommandTest, PageFileIsWrittenWholeWhereTheSysopStands) {
  const std::string door = dir_.Sub("door");
  ASSERT_TRUE(dir_.Write("door/profile.lst",
                         ProfileBytes(Pilots(2)) + std::string(100, 'x')));
  const mode_t old_mask = ::umask(022);
  const ToolRun first = Tool({"-d", door, "export", "--html", "www/page.html"});
  ::umask(old_mask);
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);  // -d moved the process
  EXPECT_EQ(first.status, 1) << "no www/ yet";
  EXPECT_NE(first.err.find("www/page.html"), std::string::npos) << first.err;

  dir_.Sub("www");
  ::umask(022);
  const ToolRun made = Tool({"-d", door, "export", "--html", "www/page.html"});
  ::umask(old_mask);
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("the 100 bytes after the last whole record"),
            std::string::npos)
      << made.err;
  struct stat before {};
  ASSERT_EQ(::stat("www/page.html", &before), 0);
  EXPECT_EQ(before.st_mode & 0777, 0644u);
  const std::string page = dir_.Read("www/page.html");
  EXPECT_NE(page.find("Pilot 2 line 15"), std::string::npos);
  EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);

  ASSERT_EQ(::chmod("www/page.html", 0640), 0);
  const ToolRun again =
      Tool({"-d", door, "export", "--html", "www/page.html", "--title", "T"});
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  ASSERT_EQ(again.status, 0) << again.err;
  struct stat after {};
  ASSERT_EQ(::stat("www/page.html", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_mode & 0777, 0640u) << "the sysop's mode was lost";
  EXPECT_NE(dir_.Read("www/page.html").find("<title>T</title>"),
            std::string::npos);
  const auto entries = std::filesystem::directory_iterator(dir_.Path("www"));
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);
}

// The store is read as the door reads it: a save in progress on another
// node (its exclusive lock) is waited for, and another reader is not.
TEST_F(ExportCommandTest, ExportWaitsForASaveButNotForAnotherReader) {
  Store(Pilots(2));
  using Clock = std::chrono::steady_clock;
  {
    test_support::LockHolder saving(dir_.Path(kFile), "exclusive", 1500);
    ASSERT_TRUE(saving.held());
    const auto start = Clock::now();
    const ToolRun run = Tool({"export", "--ans"});
    const auto waited = Clock::now() - start;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_NE(run.out.find("Pilot 2"), std::string::npos);
  }
  test_support::LockHolder reading(dir_.Path(kFile), "shared", 3000);
  ASSERT_TRUE(reading.held());
  const auto start = Clock::now();
  const ToolRun run = Tool({"export", "--html"});
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Pilot 1 line 0"), std::string::npos);
}

}  // namespace
