#include "kit/output/color_markup.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

// Pieces as one line: text in quotes, colours as [hex].
std::string Render(const std::vector<MarkupPiece>& pieces) {
  std::string s;
  for (const MarkupPiece& p : pieces) {
    if (p.is_color) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "[%02X]", p.attr);
      s += buf;
    } else {
      s += "\"" + p.text + "\"";
    }
  }
  return s;
}

TEST(ColorMarkupTest, WordsToAttr) {
  struct {
    const char* words;
    std::uint8_t attr;
  } kCases[] = {
      {"bright red", 0x0C},
      {"cyan", 0x03},
      {"bright white on blue", 0x1F},
      {"yellow on magenta", 0x56},
      {"red bright", 0x0C},          // modifiers anywhere
      {"bright bright red", 0x0C},   // bright is a flag, not a sum
      {"flashing green", 0x82},
      {"blue flashing on red", 0xC1},
      {"RED ON GREEN", 0x24},
      {"  red\t on   green ", 0x24},
      {"red green blue", 0x14},      // every later colour is the background
      {"on", 0x07},                  // unknown words are ignored
      {"", 0x07},                    // starts from grey on black
      {"bright", 0x0F},
      {"black on grey", 0x70},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ColorWordsToAttr(c.words), c.attr) << c.words;
  }
}

TEST(ColorMarkupTest, SplitsTextAndColours) {
  struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"plain", "\"plain\""},
      {"`bright red`Hi", "[0C]\"Hi\""},
      {"a`cyan`b`bright white on blue`c", "\"a\"[03]\"b\"[1F]\"c\""},
      {"x``y", "\"x\"[07]\"y\""},
      {"open `red", "\"open \"[04]"},            // unclosed: the rest is markup
      {"open `red never shown", "\"open \"[04]"},
      {"`", "[07]"},
      {"", ""},
      {"end`green`", "\"end\"[02]"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Render(ParseColorMarkup(c.in)), c.out) << c.in;
  }
}

// The formatting step ran before: a profile line that held markup reaches
// the parser as plain formatted text and its colour words act.
TEST(ColorMarkupTest, MarkupFromInsertedTextActs) {
  char formatted[64];
  std::snprintf(formatted, sizeof formatted, "%s", "I fly `bright green`fast");
  EXPECT_EQ(Render(ParseColorMarkup(formatted)), "\"I fly \"[0A]\"fast\"");
}

}  // namespace
}  // namespace kit
