/*
 * Checks the two status rows that BuildStatusRows makes for each personality, both as text and as
 * colours. The fixture holds one sample caller; a test changes the control block or the input,
 * builds the rows again and searches the result. Small helpers flatten the cells into strings, so
 * that a failure prints a readable row. Whole rows are compared only for the sample caller, while
 * the other tests look for single pieces that must or must not show.
 */
#include "kit/console/status_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixed_text.h"
#include "kit/console/sysop_keys.h"

namespace kit {
namespace {

// Gives one char per cell, so a position found in the string is also the column in the row.
std::string RowText(const StatusRows& rows, int row) {
  std::string text;
  for (const Cell& c : rows[row]) text.push_back(static_cast<char>(c.ch));
  return text;
}

// Everything the status rows show: both rows, joined by '|'.
std::string AllText(const StatusRows& rows) {
  // The separator keeps a search from matching text that ends one row and begins the next.
  return RowText(rows, 0) + "|" + RowText(rows, 1);
}

constexpr Personality kAll[] = {Personality::kStandard,
                                Personality::kRemoteAccess,
                                Personality::kWildcat, Personality::kPcBoard};

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_ = OdControl{};
    fixed_text::Assign(control_.user_name, "Alice Smith");
    fixed_text::Assign(control_.user_location, "Springfield");
    control_.od_node = 3;
    control_.baud = 38400;
    control_.user_security = 100;
    // The input points at control_ instead of holding a copy, so a test may change control_ after
    // SetUp and the next Build sees it.
    input_.control = &control_;
    input_.minutes_left = 42;
    // Single digits on purpose: the rows must show them padded, as 09:05.
    input_.hour = 9;
    input_.minute = 5;
  }
  StatusRows Build(Personality p) const { return BuildStatusRows(p, input_); }

  OdControl control_;
  StatusInput input_;
};

// The attributes of a row as runs, "70x12 3Fx5": the colour, "x", how many
// cells in a row have it.
std::string AttrRuns(const StatusRows& rows, int row) {
  std::string runs;
  std::size_t i = 0;
  while (i < rows[row].size()) {
    // Starting at i, the scan matches at least the cell itself, so j ends past i and the outer
    // loop moves on. A row of one colour gives the single run "70x80".
    std::size_t j = i;
    while (j < rows[row].size() && rows[row][j].attr == rows[row][i].attr) ++j;
    char run[16];
    std::snprintf(run, sizeof run, "%s%02Xx%zu", runs.empty() ? "" : " ",
                  rows[row][i].attr, j - i);
    runs += run;
    i = j;
  }
  return runs;
}

// Each personality's two rows for the fixture's caller, whole: text and
// colours as the sysop sees them.
TEST_F(StatusLineTest, GoldenRowsForEachPersonality) {
  // The run lengths of a row add up to its 80 cells. In the first RemoteAccess row, 1 + 11 + 26
  // puts the second 3F run at column 38, where Springfield starts, and its length of 11 is the
  // length of that word.
  const struct {
    Personality p;
    const char* text[2];
    const char* attrs[2];
  } cases[] = {
      {Personality::kStandard,
       {" Alice Smith                          Springfield                Node: 3        ",
        " Security: 100    Time left: 42 min     38400 bps       09:05     Alt+K: keys   "},
       {"70x80",
        "70x80"}},
      {Personality::kRemoteAccess,
       {" Alice Smith                          Springfield                Node 3         ",
        " Sec 100    Time 42m     38400 bps       (PAGE OFF)  09:05        Alt+K: keys   "},
       {"30x1 3Fx11 30x26 3Fx11 30x21 3Fx1 30x9",
        "30x5 3Fx3 30x9 3Fx3 30x5 3Fx9 30x7 3Fx10 30x29"}},
      {Personality::kWildcat,
       {" Name: Alice Smith                          From: Springfield                   ",
        " Node: 3     Speed: 38400 bps      Sec: 100   Left: 42     09:05  Alt+K: keys   "},
       {"1Fx1 1Ex6 1Fx37 1Ex6 1Fx30",
        "1Fx1 1Ex6 1Fx6 1Ex7 1Fx15 1Ex5 1Fx6 1Ex6 1Fx7 1Ex5 1Fx2 1Ex11 1Fx3"}},
      {Personality::kPcBoard,
       {" (3) Alice Smith - Springfield                                                  ",
        " Sec(100)  Time(42)  38400 bps  09:05                             Alt+K: keys   "},
       {"70x80",
        "07x1 0Fx36 07x43"}},
  };
  for (const auto& c : cases) {
    const StatusRows rows = Build(c.p);
    for (int row = 0; row < 2; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(RowText(rows, row), c.text[row]);
      EXPECT_EQ(AttrRuns(rows, row), c.attrs[row]);
    }
  }
}

TEST_F(StatusLineTest, LocalCallShowsLocalInsteadOfSpeed) {
  control_.baud = 0;
  for (Personality p : kAll) {
    const std::string all = AllText(Build(p));
    EXPECT_NE(all.find("Local"), std::string::npos) << all;
    EXPECT_EQ(all.find("bps"), std::string::npos) << all;
  }
}

TEST_F(StatusLineTest, PageWindowShowsOnlyOnRemoteAccess) {
  for (bool open : {true, false}) {
    input_.page_window_open = open;
    const StatusRows ra = Build(Personality::kRemoteAccess);
    // The page slot starts at column 41 and is 10 cells wide. "(PAGE ON) " carries a trailing
    // blank to fill it, so the clock after it stays in place.
    EXPECT_EQ(RowText(ra, 1).substr(41, 10),
              open ? "(PAGE ON) " : "(PAGE OFF)");
    for (Personality p : {Personality::kStandard, Personality::kWildcat,
                          Personality::kPcBoard}) {
      EXPECT_EQ(AllText(Build(p)).find("PAGE"), std::string::npos);
    }
  }
}

// The longest values od_control holds, each of its own letter: every one
// must show whole, so no slot is too narrow and none runs into the next.
TEST_F(StatusLineTest, LongestValuesShowWholeWithoutOverlap) {
  const std::string name(35, 'N'), location(25, 'L');
  fixed_text::Assign(control_.user_name, name);
  fixed_text::Assign(control_.user_location, location);
  control_.od_node = 65535;
  control_.baud = 4294967295u;
  // One less than the node number, so that finding 65535 cannot stand in for finding the security
  // level.
  control_.user_security = 65534;
  input_.minutes_left = 1234567;  // shown as at most 99999
  for (Personality p : kAll) {
    const std::string all = AllText(Build(p));
    SCOPED_TRACE(all);
    // Name and location are searched with a blank on both sides, so a value that is cut short or
    // touches its neighbour fails.
    for (const std::string& want :
         {" " + name + " ", " " + location + " ", std::string("65535"),
          std::string("4294967295 bps"), std::string("65534"),
          std::string("99999"), std::string("09:05")}) {
      EXPECT_NE(all.find(want), std::string::npos) << want;
    }
  }
}

// A name field filled to its last byte carries no terminator; the row must
// stop at the slot, not read on or cover the location.
TEST_F(StatusLineTest, UnterminatedNameStaysInItsSlot) {
  std::memset(control_.user_name, 'N', sizeof control_.user_name);
  for (Personality p : kAll) {
    const std::string all = AllText(Build(p));
    EXPECT_NE(all.find("Springfield"), std::string::npos) << all;
    // A run of up to 36 N passes; 37 would mean that the name went on past its slot.
    EXPECT_EQ(all.find(std::string(37, 'N')), std::string::npos) << all;
  }
}

TEST_F(StatusLineTest, ChatReplacesTheKeyHint) {
  input_.chatting = true;
  for (Personality p : kAll) {
    const StatusRows rows = Build(p);
    const std::string row = RowText(rows, 1);
    const std::size_t at = row.find("CHAT ON");
    // Must stop the test here, because the position is used below as an index into the row.
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(rows[1][at].attr, 0x4F);
    EXPECT_EQ(row.find("Alt+K"), std::string::npos) << row;
  }
}

TEST_F(StatusLineTest, KeyHelpListsEveryListedBindingInsteadOfTheCaller) {
  input_.key_help = true;
  // Both flags are set to show that key help wins over the chat notice.
  input_.chatting = true;
  for (Personality p : kAll) {
    const std::string all = AllText(Build(p));
    SCOPED_TRACE(all);
    EXPECT_EQ(all.find("Alice"), std::string::npos);
    EXPECT_EQ(all.find("CHAT ON"), std::string::npos);
    for (const KeyBinding& b : SysopKeyBindings()) {
      EXPECT_NE(all.find(b.description), std::string::npos) << b.description;
      // A binding that is not listed still needs its description on screen, but its own key label
      // may be absent.
      if (!b.listed) continue;
      std::string_view key = b.label;
      // A label missing in its full form must be a further key of a group. A label "Alt++", for
      // example, would be cut to "+" and looked for as "/+", as in "Alt+Up/+/U". Cutting four
      // characters relies on the label starting with "Alt+".
      if (all.find(key) == std::string::npos) {
        // A further key of an action shows without its "Alt+".
        key.remove_prefix(4);
        EXPECT_NE(all.find("/" + std::string(key)), std::string::npos)
            << b.label;
      }
    }
    // The loop asks only that each piece is somewhere in the rows; this pins one group whole, with
    // its order and description, and the next check keeps "=" from showing as a further key.
    EXPECT_NE(all.find("Alt+Up/+/U More time"), std::string::npos);
    EXPECT_EQ(all.find("/="), std::string::npos);
  }
}

}  // namespace
}  // namespace kit
