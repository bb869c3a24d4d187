#include "kit/console/status_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixed_text.h"
#include "kit/console/sysop_keys.h"

namespace kit {
namespace {

std::string RowText(const StatusRows& rows, int row) {
  std::string text;
  for (const Cell& c : rows[row]) text.push_back(static_cast<char>(c.ch));
  return text;
}

// Everything the status rows show: both rows, joined by '|'.
std::string AllText(const StatusRows& rows) {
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
    input_.control = &control_;
    input_.minutes_left = 42;
    input_.hour = 9;
    input_.minute = 5;
  }
  StatusRows Build(Personality p) const { return BuildStatusRows(p, input_); }

  OdControl control_;
  StatusInput input_;
};

// Where each personality puts its fields, for the fixture's caller.
TEST_F(StatusLineTest, EachPersonalityPlacesItsFields) {
  const struct {
    Personality p;
    int row, col;
    std::string text;
    std::uint8_t attr;
  } cases[] = {
      {Personality::kStandard, 0, 1, "Alice Smith", 0x70},
      {Personality::kStandard, 0, 38, "Springfield", 0x70},
      {Personality::kStandard, 0, 65, "Node: 3", 0x70},
      {Personality::kStandard, 1, 1, "Security: 100", 0x70},
      {Personality::kStandard, 1, 18, "Time left: 42 min", 0x70},
      {Personality::kStandard, 1, 40, "38400 bps", 0x70},
      {Personality::kStandard, 1, 56, "09:05", 0x70},
      {Personality::kStandard, 1, 66, "Alt+K: keys", 0x70},
      {Personality::kRemoteAccess, 0, 1, "Alice Smith", 0x3F},
      {Personality::kRemoteAccess, 0, 38, "Springfield", 0x3F},
      {Personality::kRemoteAccess, 0, 65, "Node ", 0x30},
      {Personality::kRemoteAccess, 0, 70, "3", 0x3F},
      {Personality::kRemoteAccess, 1, 1, "Sec ", 0x30},
      {Personality::kRemoteAccess, 1, 5, "100", 0x3F},
      {Personality::kRemoteAccess, 1, 12, "Time ", 0x30},
      {Personality::kRemoteAccess, 1, 17, "42m", 0x3F},
      {Personality::kRemoteAccess, 1, 25, "38400 bps", 0x3F},
      {Personality::kRemoteAccess, 1, 53, "09:05", 0x30},
      {Personality::kWildcat, 0, 1, "Name: ", 0x1E},
      {Personality::kWildcat, 0, 7, "Alice Smith", 0x1F},
      {Personality::kWildcat, 0, 44, "From: ", 0x1E},
      {Personality::kWildcat, 0, 50, "Springfield", 0x1F},
      {Personality::kWildcat, 1, 1, "Node: ", 0x1E},
      {Personality::kWildcat, 1, 7, "3", 0x1F},
      {Personality::kWildcat, 1, 20, "38400 bps", 0x1F},
      {Personality::kWildcat, 1, 40, "100", 0x1F},
      {Personality::kWildcat, 1, 52, "42", 0x1F},
      {Personality::kPcBoard, 0, 1, "(3) Alice Smith - Springfield", 0x70},
      {Personality::kPcBoard, 1, 1, "Sec(100)  Time(42)  38400 bps  09:05",
       0x0F},
      {Personality::kPcBoard, 1, 66, "Alt+K: keys", 0x07},
  };
  for (const auto& c : cases) {
    const StatusRows rows = Build(c.p);
    SCOPED_TRACE(AllText(rows));
    EXPECT_EQ(RowText(rows, c.row).substr(c.col, c.text.size()), c.text);
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      EXPECT_EQ(rows[c.row][c.col + i].attr, c.attr) << c.text << " @" << i;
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
  control_.user_security = 65534;
  input_.minutes_left = 1234567;  // shown as at most 99999
  for (Personality p : kAll) {
    const std::string all = AllText(Build(p));
    SCOPED_TRACE(all);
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
    EXPECT_EQ(all.find(std::string(37, 'N')), std::string::npos) << all;
  }
}

TEST_F(StatusLineTest, ChatReplacesTheKeyHint) {
  input_.chatting = true;
  for (Personality p : kAll) {
    const StatusRows rows = Build(p);
    const std::string row = RowText(rows, 1);
    const std::size_t at = row.find("CHAT ON");
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(rows[1][at].attr, 0x4F);
    EXPECT_EQ(row.find("Alt+K"), std::string::npos) << row;
  }
}

TEST_F(StatusLineTest, KeyHelpListsEveryListedBindingInsteadOfTheCaller) {
  input_.key_help = true;
  input_.chatting = true;
  for (Personality p : kAll) {
    const std::string all = AllText(Build(p));
    SCOPED_TRACE(all);
    EXPECT_EQ(all.find("Alice"), std::string::npos);
    EXPECT_EQ(all.find("CHAT ON"), std::string::npos);
    for (const KeyBinding& b : SysopKeyBindings()) {
      EXPECT_NE(all.find(b.description), std::string::npos) << b.description;
      if (!b.listed) continue;
      std::string_view key = b.label;
      if (all.find(key) == std::string::npos) {
        // A further key of an action shows without its "Alt+".
        key.remove_prefix(4);
        EXPECT_NE(all.find("/" + std::string(key)), std::string::npos)
            << b.label;
      }
    }
    EXPECT_NE(all.find("Alt+Up/+/U More time"), std::string::npos);
    EXPECT_EQ(all.find("/="), std::string::npos);
  }
}

}  // namespace
}  // namespace kit
