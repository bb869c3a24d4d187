// zbx-profiles list and show over a store of 1,000 profiles: every line fits
// 80 columns, markup is taken out (or drawn as colour), sorting and the
// pattern choose as the sysop asked, and a terminal's output goes through
// the pager.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tools/profiles/pager.h"
#include "tools/profiles/profiles_cli.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::MakeProfile;
using test_support::ProfileBytes;
using test_support::TempDir;

using test_support::Tool;
using test_support::ToolRun;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Terminal columns: SGR sequences take none, each UTF-8 character one.
int Columns(const std::string& line) {
  int n = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '\x1b' && k + 1 < line.size() && line[k + 1] == '[') {
      k = line.find('m', k);
      if (k == std::string::npos) return -1;
      continue;
    }
    if ((static_cast<unsigned char>(line[k]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// 1,000 profiles as sysops find them: names in colour, long first lines,
// control bytes that show as four columns each, CP437 art.
std::vector<prf> Store() {
  std::vector<prf> store;
  for (int n = 0; n < 1000; ++n) {
    const std::string name =
        n % 3 == 0 ? "`bright red`Pilot " + std::to_string(n)
                   : (n % 7 == 0 ? std::string(30, 'W') : "Pilot " + std::to_string(n));
    std::string first;
    switch (n % 4) {
      case 0: first = "`bright cyan`Flies the Kestrel `red`since " + std::to_string(n); break;
      case 1: first = std::string(48, 'x'); break;
      case 2: first = std::string(20, '\x1b') + "\xb0\xb1\xb2"; break;
      default: first = "short"; break;
    }
    store.push_back(MakeProfile(name, {first, "`blue on white`line two"}));
  }
  return store;
}

TEST(ProfilesList, AThousandProfilesFitEightyColumnsWithoutMarkup) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes(Store())));

  for (const bool color : {false, true}) {
    const ToolRun list = Tool({"list"}, color);
    ASSERT_EQ(list.status, 0) << list.err;
    const std::vector<std::string> lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines.back(), "1000 profiles");
    int cut = 0;
    for (const std::string& line : lines) {
      EXPECT_LE(Columns(line), 80) << line;
      EXPECT_EQ(line.find('`'), std::string::npos) << line;
      if (line.ends_with("\xe2\x80\xa6")) ++cut;
    }
    EXPECT_EQ(cut, 500) << "the 48-byte and the escaped first lines";
    if (!color) {
      EXPECT_NE(lines[1].find("Flies the Kestrel since 0"), std::string::npos)
          << lines[1];
    }
    EXPECT_EQ(list.out.find('\x1b') != std::string::npos, color);
    if (color) {
      // bright red on black for the name, reset before the next column.
      EXPECT_NE(lines[1].find("\x1b[0;1;31mPilot 0\x1b[0m"), std::string::npos)
          << lines[1];
    }
  }

  for (const bool color : {false, true}) {
    const ToolRun show = Tool({"show", "pilot 4"}, color);
    ASSERT_EQ(show.status, 0) << show.err;
    const std::vector<std::string> lines = Lines(show.out);
    ASSERT_EQ(lines.size(), 17u) << show.out;
    for (const std::string& line : lines) EXPECT_LE(Columns(line), 80) << line;
    EXPECT_EQ(show.out.find('`'), std::string::npos);
  }
  // Past 9,999 profiles the number takes a column from the first line.
  std::vector<prf> big = Store();
  for (int n = 1000; n < 10000; ++n) {
    big.push_back(MakeProfile(std::string(30, 'N'), {std::string(48, 'x')}));
  }
  big.push_back(MakeProfile("Last", {std::string(48, 'x')}));
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes(big)));
  const std::vector<std::string> wide = Lines(Tool({"list"}).out);
  ASSERT_EQ(wide.size(), 10003u);
  for (const std::string& line : wide) ASSERT_LE(Columns(line), 80) << line;
  EXPECT_TRUE(wide[10001].starts_with("10001  Last ")) << wide[10001];
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes(Store())));

  const ToolRun written = Tool({"show", "Pilot 2", "--markup"});
  for (const std::string& line : Lines(written.out)) {
    EXPECT_LE(Columns(line), 80) << line;
  }
  EXPECT_NE(written.out.find("  2  `blue on white`line two\n"), std::string::npos);
}

TEST(ProfilesList, SortAndPatternChooseWhatTheSysopAsked) {
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write("profile.lst", ProfileBytes(Store())));

  // By name as shown, without regard to case; the number stays the file's.
  const std::vector<std::string> by_name =
      Lines(Tool({"list", "--sort", "name"}).out);
  ASSERT_EQ(by_name.size(), 1002u);
  EXPECT_EQ(by_name[1].substr(0, 18), "   1  Pilot 0     ");
  EXPECT_EQ(by_name[2].substr(0, 18), "   2  Pilot 1     ");
  EXPECT_EQ(by_name[3].substr(0, 18), "  11  Pilot 10    ");
  EXPECT_EQ(by_name[1000].substr(0, 8), " 995  WW");  // the last of 7, 14, ...

  struct Case {
    std::vector<std::string> args;
    int chosen;
    const char* first;  // the start of the first profile's line
  };
  const std::vector<Case> cases = {
      {{"list", "KESTREL"}, 250, "   1  Pilot 0 "},   // in text, under markup
      {{"list", "pilot 99"}, 10, " 100  Pilot 99 "},  // 99, 990-999 but 994 (WWW...)
      {{"list", "LINE TWO", "--sort", "name"}, 1000, "   1  "},
      {{"list", "bright red"}, 334, "   1  "},        // the markup as written
      {{"list", "nobody"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.chosen) + 2) << c.args[1];
    EXPECT_EQ(lines.back(), std::to_string(c.chosen) +
                                " of 1000 profiles match \"" + c.args[1] + "\"");
    if (c.first != nullptr) {
      EXPECT_TRUE(lines[1].starts_with(c.first)) << c.args[1] << ": " << lines[1];
    }
  }
  EXPECT_EQ(Tool({"list", "--sort", "size"}).status, profiles_tool::kExitUsage);
  // show: the profiles of the name when there are some, else the pattern.
  EXPECT_EQ(Lines(Tool({"show", "PILOT 5"}).out).size(), 17u);
  EXPECT_EQ(Lines(Tool({"show", "since 99"}).out).size(), 17u * 2);  // 992, 996
}

TEST(ProfilesList, ATerminalsOutputGoesThroughThePager) {
  TempDir dir;
  dir.Enter();
  std::ostringstream out, err;
  const char* old = std::getenv("PAGER");
  const std::string kept = old != nullptr ? old : "";
  ::setenv("PAGER", ("cat > " + dir.Path("paged.txt")).c_str(), 1);
  profiles_tool::PageOut("one\ntwo\n", /*page=*/true, out, err);
  EXPECT_EQ(dir.Read("paged.txt"), "one\ntwo\n");
  EXPECT_EQ(out.str(), "");
  // Not a terminal: straight out.
  profiles_tool::PageOut("three\n", /*page=*/false, out, err);
  EXPECT_EQ(out.str(), "three\n");
  // A pager that cannot run: named, and the text still shown.
  ::setenv("PAGER", "/nonexistent/pager", 1);
  profiles_tool::PageOut("four\n", /*page=*/true, out, err);
  EXPECT_EQ(out.str(), "three\nfour\n");
  EXPECT_NE(err.str().find("could not run"), std::string::npos);
  if (old != nullptr) {
    ::setenv("PAGER", kept.c_str(), 1);
  } else {
    ::unsetenv("PAGER");
  }
}

}  // namespace
