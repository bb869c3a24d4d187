/*
 * Exercises the name prompt in two halves. Key sequences go one by one through NameField::Apply,
 * and its return value, done() and text() are compared with what the keys should leave.
 * DrawPromptWindow then paints into a grid filled beforehand with a marker cell, so the tests can
 * tell painted cells from untouched ones and check the cursor column it returns.
 */
#include "kit/console/name_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "od_kit.h"

namespace kit {
namespace {

constexpr std::uint8_t kCr = 13, kLf = 10, kBs = 8;

ConsoleKey Char(std::uint8_t c) { return {ConsoleKey::Kind::kChar, c}; }
ConsoleKey Ext(std::uint8_t scan) {
  return {ConsoleKey::Kind::kExtended, scan};
}
ConsoleKey Sysop() {
  return {ConsoleKey::Kind::kSysop, 0, SysopAction::kHangUp};
}

// Control characters in the text become keys too: "\r" gives the code of kCr and "\b" that of kBs,
// so Typed("Al\bn\r") is five keys.
std::vector<ConsoleKey> Typed(std::string_view text) {
  std::vector<ConsoleKey> keys;
  for (unsigned char c : text) keys.push_back(Char(c));
  return keys;
}

std::vector<ConsoleKey> operator+(std::vector<ConsoleKey> a,
                                  const std::vector<ConsoleKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(NameFieldTest, EditingRules) {
  const struct {
    const char* name;
    std::string default_name;
    std::vector<ConsoleKey> keys;  // Enter comes last in each case
    std::string want;
  } cases[] = {
      {"enter keeps the default", "Sysop", {Char(kCr)}, "Sysop"},
      {"line feed accepts too", "Sysop", {Char(kLf)}, "Sysop"},
      {"typing replaces the default", "Sysop", Typed("Bob\r"), "Bob"},
      {"backspace first edits the default",
       "Sysop",
       {Char(kBs), Char('X'), Char(kCr)},
       "SysoX"},
      {"empty is accepted", "Sysop", Typed("\b\b\b\b\b\b\r"), ""},
      {"blank is printable and replaces", "Sysop", Typed(" \r"), " "},
      {"127 is printable", "Sysop", {Char(127), Char(kCr)}, "\x7f"},
      {"36th character ignored", "", Typed(std::string(40, 'a') + "\r"),
       std::string(35, 'a')},
      {"above 127 ignored, not the first key",
       "Sysop",
       {Char(0x82), Char('A'), Char(kCr)},
       "A"},
      {"extended key ignored, not the first key",
       "Sysop",
       {Ext(OD_KEY_LEFT), Char('A'), Char(kCr)},
       "A"},
      {"sysop key ignored", "Sysop", {Sysop(), Char(kCr)}, "Sysop"},
      {"other controls ignored",
       "Sysop",
       {Char(27), Char(1), Char(kCr)},
       "Sysop"},
      {"typing after a replace appends", "Sysop", Typed("Al\bn\r"), "An"},
      {"backspace on empty is harmless", "", Typed("\b\bZ\r"), "Z"},
      {"keys after enter change nothing", "Sysop", Typed("\r") + Typed("xyz"),
       "Sysop"},
      {"long default cut to the field",
       std::string(39, 'd'),
       {Char(kCr)},
       std::string(35, 'd')},
  };
  for (const auto& c : cases) {
    NameField field(c.default_name);
    bool accepted = false;
    // Only the result of the last key survives the loop. In the case that types xyz after Enter
    // that is the result for z, so Apply must go on returning true once the name is accepted.
    for (const ConsoleKey& key : c.keys) accepted = field.Apply(key);
    EXPECT_TRUE(accepted) << c.name;
    EXPECT_TRUE(field.done()) << c.name;
    EXPECT_EQ(field.text(), c.want) << c.name;
  }
}

TEST(NameFieldTest, NotDoneUntilEnter) {
  NameField field("Sysop");
  for (const ConsoleKey& key : Typed("Bob")) EXPECT_FALSE(field.Apply(key));
  EXPECT_FALSE(field.done());
  EXPECT_EQ(field.text(), "Bob");
}

class PromptWindowTest : public ::testing::Test {
 protected:
  // Its attribute differs from the window's 0x19, so a cell left unpainted inside the window, or
  // painted outside it, shows up.
  static constexpr Cell kUnder{'.', 0x4E};
  void SetUp() override {
    for (auto& row : grid_) row.fill(kUnder);
  }
  std::string Text(int row, int col, int len) const {
    std::string s;
    for (int i = 0; i < len; ++i)
      s.push_back(static_cast<char>(grid_[row][col + i].ch));
    return s;
  }
  CellGrid grid_;
};

TEST_F(PromptWindowTest, DrawsWindowTextsAndFieldAtTheirCells) {
  const int cursor =
      DrawPromptWindow(grid_, "Zembrayl 32 bit IGM - Profile", "Bob");

  // 1-based: window columns 10-70, rows 8-15.
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      // Columns 10-70 and rows 8-15 counted from 1 are 9-69 and 7-14 here, a window 61 cells wide
      // and 8 high.
      const bool inside = r >= 7 && r <= 14 && c >= 9 && c <= 69;
      if (inside) {
        EXPECT_EQ(grid_[r][c].attr, 0x19) << r << "," << c;
      } else {
        EXPECT_EQ(grid_[r][c], kUnder) << r << "," << c;
      }
    }
  }
  EXPECT_EQ(grid_[7][9].ch, 218);
  EXPECT_EQ(grid_[7][69].ch, 191);
  EXPECT_EQ(grid_[14][9].ch, 192);
  EXPECT_EQ(grid_[14][69].ch, 217);
  EXPECT_EQ(grid_[10][9].ch, 179);
  EXPECT_EQ(grid_[10][69].ch, 179);
  EXPECT_EQ(grid_[14][40].ch, 196);

  // Title centred: as many border cells left of it as right, give or take 1.
  const std::string top = Text(7, 9, 61);
  // With a blank on each side the title takes 29 + 2 = 31 cells. Taking these and the two corners
  // from 61 leaves 28 border cells, so a start of 15 gives left = 14 and right = 14.
  const std::size_t start = top.find(" Zembrayl 32 bit IGM - Profile ");
  ASSERT_NE(start, std::string::npos) << top;
  const int left = static_cast<int>(start) - 1;
  const int right = 61 - 2 - left - 31;
  EXPECT_LE(std::abs(left - right), 1) << top;

  EXPECT_EQ(Text(8, 11, 44), "This program has been started in local mode,");
  EXPECT_EQ(Text(9, 11, 53),
            "independently of a BBS system. When operating in this");
  EXPECT_EQ(Text(10, 11, 54),
            "mode, you may specify what name you should be known to");
  EXPECT_EQ(Text(11, 11, 15), "the program by.");
  EXPECT_EQ(Text(13, 11, 10), "Your name:");

  // Field: column 23 (0-based 22), 36 cells, the rest of them char 177.
  EXPECT_EQ(Text(13, 22, 3), "Bob");
  // Bob fills cells 22 to 24, so the filler runs from 25 to 57 and the cursor stands on its first
  // cell.
  for (int c = 25; c < 22 + 36; ++c) EXPECT_EQ(grid_[13][c].ch, 177) << c;
  EXPECT_EQ(grid_[13][22 + 36].ch, ' ');
  EXPECT_EQ(grid_[12][30].ch, ' ');  // blank row between text and field
  EXPECT_EQ(cursor, 25);
}

TEST_F(PromptWindowTest, FullFieldLeavesOneEmptyCellAndLongTitleStaysInside) {
  // A name of 35 characters ends at cell 56; the 36th cell keeps the filler and gives the cursor
  // its place at 57. The 100-character title is longer than the whole window, so the corners and
  // the cells just outside them show whether it was cut.
  const std::string full(35, 'W');
  const int cursor = DrawPromptWindow(grid_, std::string(100, 'T'), full);
  EXPECT_EQ(Text(13, 22, 35), full);
  EXPECT_EQ(grid_[13][57].ch, 177);
  EXPECT_EQ(cursor, 57);
  EXPECT_EQ(grid_[7][9].ch, 218);
  EXPECT_EQ(grid_[7][69].ch, 191);
  EXPECT_EQ(grid_[7][8], kUnder);
  EXPECT_EQ(grid_[7][70], kUnder);
}

}  // namespace
}  // namespace kit
