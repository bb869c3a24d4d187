/*
 * Runs stored strings, from plain text to escape sequences and CP437 bytes, through
 * fixed_text::Showable and compares each result with the text that should remain.
 */
#include "fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a terminal would act on goes; every character it would show stays.
TEST(FixedTextTest, ShowableDropsControlBytesOnly) {
  const struct {
    std::string stored;
    std::string shown;
  } cases[] = {
      {"plain text", "plain text"},
      {"where am I\x1b[6n?", "where am I[6n?"},
      {"\x1b]0;owned\x07title", "]0;ownedtitle"},
      {"8-bit \x9b"
       "2J CSI",
       "8-bit 2J CSI"},
      {"\x1b[2J\x1b[c", "[2J[c"},
      {std::string("line\r\nbreak\b\x16\x01\x0c\x00x", 17), "linebreakx"},
      {"`bright red`red `cyan`cyan", "`bright red`red `cyan`cyan"},
      {"CP437 \x80\x9a\x9c\xb0\xdb\xfe\xff\x7f",
       "CP437 \x80\x9a\x9c\xb0\xdb\xfe\xff\x7f"},
      {"", ""},
  };
  // The bytes after a dropped escape stay as ordinary text, and of the high bytes tried only 0x9b,
  // the one-byte form of ESC [, is removed.
  for (const auto& c : cases) {
    EXPECT_EQ(fixed_text::Showable(c.stored), c.shown) << c.stored;
  }
}

}  // namespace
