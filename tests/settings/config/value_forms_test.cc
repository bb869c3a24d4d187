/*
 * Pins down the parsers that turn the text of a setting or drop-file line into a number,
 * hexadecimal number, time, colour or yes/no. Each test feeds a table of texts to one parser,
 * including malformed ones, which yield a fallback such as 0 or grey. Colours alone need a filled
 * control block, as their words are looked up there.
 */
#include "settings/config/value_forms.h"

#include <gtest/gtest.h>

#include "fixed_text.h"
#include "settings/config/config_keywords.h"

namespace kit {
namespace {

// Reading starts at the first digit, so COM2 gives 2 and -5 loses its sign, and it stops at the
// next character that is no digit.
TEST(ValueFormsTest, Numbers) {
  const struct {
    const char* in;
    std::uint32_t want;
  } cases[] = {
      {"COM2", 2},      {"-5", 5},           {"", 0},
      {"none", 0},      {"  300 s", 300},    {"12ab34", 12},
      {"115200", 115200}, {"4294967297", 1},  // wraps at 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.in), c.want) << c.in;
}

TEST(ValueFormsTest, HexNumbers) {
  const struct {
    const char* in;
    std::uint32_t want;
  } cases[] = {
      {"3F8", 0x3F8}, {"$3F8", 0x3F8}, {"h3f8", 0x3F8}, {"0x2F8", 0},
      {"", 0},        {"zz", 0},       {"  2e8 irq", 0x2E8},
  };
  // "0x2F8": the 0 is a digit, so reading stops at the x.
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.in), c.want) << c.in;
}

TEST(ValueFormsTest, Times) {
  const struct {
    const char* in;
    bool semicolon;
    int count;
    std::uint32_t h, m, s;
    // Where a second time could be read from. After a third number one more separator is taken,
    // hence 8 and not 7 for 9:00,17:30.
    std::size_t end;
  } cases[] = {
      {"9:00 17:30", false, 2, 9, 0, 0, 4},
      {"9 17", false, 1, 9, 0, 0, 1},
      {"  1:30:59", false, 3, 1, 30, 59, 9},
      {"9:00-17:00", false, 2, 9, 0, 0, 4},
      {"9:00,17:30", false, 3, 9, 0, 17, 8},  // 17 is the seconds
      {"1.2,3", false, 3, 1, 2, 3, 5},
      {"1;30", false, 1, 1, 0, 0, 1},         // ";" only in drop-file lines
      {"1;30", true, 2, 1, 30, 0, 4},
      {"", false, 0, 0, 0, 0, 0},
      {"x9", false, 0, 0, 0, 0, 0},
      {"25:99", false, 2, 25, 99, 0, 5},      // no range check
  };
  for (const auto& c : cases) {
    const TimeValue t = ParseTime(c.in, c.semicolon);
    EXPECT_EQ(t.count, c.count) << c.in;
    EXPECT_EQ(t.parts[0], c.h) << c.in;
    EXPECT_EQ(t.parts[1], c.m) << c.in;
    EXPECT_EQ(t.parts[2], c.s) << c.in;
    EXPECT_EQ(t.end, c.end) << c.in;
  }
  EXPECT_EQ(ParseTime("25:99").Minutes(), 25u * 60 + 99);
}

TEST(ValueFormsTest, Colours) {
  OdControl control{};
  ODFillConfigKeywords(&control);
  const struct {
    const char* in;
    std::uint8_t want;
  } cases[] = {
      {"BRIGHT WHITE ON BLUE", 0x1F},
      {"red", 0x04},
      {"FLASHING BRIGHT YELLOW ON RED", 0xCE},
      {"", 0x07},
      {"black on black", 0x00},
      {"brown on grey", 0x76},
      {"Cyan", 0x03},
      {"blue green red", 0x41},       // every later colour is the background
      {"on\tbright", 0x0F},           // tab separates; grey stays
      {"purple haze", 0x07},          // unknown words ignored
      {"REDBRIGHT", 0x07},            // words, not prefixes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseColour(c.in, control), c.want) << c.in;
  }
  // The words are the program's table, not the markup's fixed ones.
  fixed_text::Assign(control.od_color_names[4], "ROUGE");
  fixed_text::Assign(control.od_color_names[10], "VIF");
  // Entry 4 is red and entry 10 the word for bright, so the new words give 0x08 + 0x04. The old
  // ones are now unknown, which leaves the default grey.
  EXPECT_EQ(ParseColour("vif rouge", control), 0x0C);
  EXPECT_EQ(ParseColour("bright red", control), 0x07);
}

// The first character after any blanks decides alone.
TEST(ValueFormsTest, YesNo) {
  for (const char* yes : {"1", "G", "T", "Y", "g", "t", "yes", "  True"}) {
    EXPECT_TRUE(ParseYesNo(yes)) << yes;
  }
  for (const char* no : {"", "  ", "0", "N", "no", "false", "x1", "Ja"}) {
    EXPECT_FALSE(ParseYesNo(no)) << no;
  }
}

}  // namespace
}  // namespace kit
