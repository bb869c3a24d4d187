#include "kit/screen/attr_table.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

std::string Params(const SgrList& list) {
  std::string s;
  for (int i = 0; i < list.count; ++i) {
    if (i > 0) s += ';';
    s += std::to_string(list.params[i]);
  }
  return s;
}

// A colour is the same light either way: PC colours have blue in bit 0 and
// red in bit 2, ANSI ones red in bit 0 and blue in bit 2; green is bit 1 in
// both. The mapping goes both ways and reaches the screen through SGR.
TEST(AttrTableTest, AnsiAndPcColoursNameTheSameChannels) {
  for (int pc = 0; pc < 8; ++pc) {
    const int ansi = kPcToAnsiColor[pc];
    SCOPED_TRACE(pc);
    EXPECT_EQ((pc & 1) != 0, (ansi & 4) != 0);  // blue
    EXPECT_EQ((pc & 2) != 0, (ansi & 2) != 0);  // green
    EXPECT_EQ((pc & 4) != 0, (ansi & 1) != 0);  // red
    EXPECT_EQ(AnsiToPcColor(ansi), pc);
    EXPECT_EQ(ApplySgrParam(0x70, 30 + ansi), 0x70 | pc);
    EXPECT_EQ(ApplySgrParam(0x07, 40 + ansi), 0x07 | (pc << 4));
  }
}

// Whatever the start, applying the listed parameters reaches the target:
// this is the contract the encoder and the screen model share.
TEST(AttrTableTest, SgrChangeReachesEveryTarget) {
  for (int from = -1; from < 256; ++from) {
    for (int to = 0; to < 256; ++to) {
      const SgrList list = SgrChange(from, static_cast<std::uint8_t>(to));
      std::uint8_t attr = from < 0 ? 0x5A : static_cast<std::uint8_t>(from);
      for (int i = 0; i < list.count; ++i) {
        attr = ApplySgrParam(attr, list.params[i]);
      }
      ASSERT_EQ(attr, to) << "from " << from << " to " << to << ": "
                          << Params(list);
    }
  }
}

TEST(AttrTableTest, SgrChangeSendsOnlyTheDifference) {
  struct {
    int from;
    std::uint8_t to;
    const char* params;
  } kCases[] = {
      {-1, 0x07, "0"},        {-1, 0x0C, "0;1;31"},   {-1, 0x9E, "0;1;5;33;44"},
      {0x07, 0x07, ""},       {0x07, 0x04, "31"},     {0x04, 0x14, "44"},
      {0x0C, 0x0E, "33"},     {0x0E, 0x06, "0;33"},   {0x8E, 0x0E, "0;1;33"},
      {0x07, 0x8F, "1;5"},    {0x35, 0x3F, "1;37"},   {0x4F, 0x07, "0"},
      {0x17, 0x07, "40"},     {0x1E, 0x5E, "45"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Params(SgrChange(c.from, c.to)), c.params)
        << "from " << c.from << " to " << int{c.to};
  }
}

TEST(AttrTableTest, ColourWords) {
  struct {
    const char* word;
    ColorWord::Kind kind;
    int color;
  } kCases[] = {
      {"black", ColorWord::Kind::kColor, 0},   {"BLUE", ColorWord::Kind::kColor, 1},
      {"Green", ColorWord::Kind::kColor, 2},   {"cyan", ColorWord::Kind::kColor, 3},
      {"red", ColorWord::Kind::kColor, 4},     {"magenta", ColorWord::Kind::kColor, 5},
      {"yellow", ColorWord::Kind::kColor, 6},  {"brown", ColorWord::Kind::kColor, 6},
      {"white", ColorWord::Kind::kColor, 7},   {"grey", ColorWord::Kind::kColor, 7},
      {"bRiGhT", ColorWord::Kind::kBright, 0}, {"flashing", ColorWord::Kind::kFlashing, 0},
      {"on", ColorWord::Kind::kNone, 0},       {"gray", ColorWord::Kind::kNone, 0},
      {"", ColorWord::Kind::kNone, 0},         {"redd", ColorWord::Kind::kNone, 0},
  };
  for (const auto& c : kCases) {
    const ColorWord w = LookUpColorWord(c.word);
    EXPECT_EQ(w.kind, c.kind) << c.word;
    if (c.kind == ColorWord::Kind::kColor) {
      EXPECT_EQ(w.color, c.color) << c.word;
    }
  }
}

}  // namespace
}  // namespace kit
