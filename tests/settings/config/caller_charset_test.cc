/*
 * Checks which charset names ParseCallerCharset accepts, whatever their case, and what the output
 * holds afterwards.
 */
#include "settings/config/caller_charset.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(CallerCharsetTest, ValuesParseInAnyCase) {
  const struct {
    const char* value;
    bool ok;
    CallerCharset charset;
  } cases[] = {
      {"CP437", true, CallerCharset::kCp437},
      {"utf-8", true, CallerCharset::kUtf8},
      {"Utf8", true, CallerCharset::kUtf8},
      {"auto", true, CallerCharset::kAuto},
      {"latin1", false, CallerCharset::kCp437},
      {"", false, CallerCharset::kCp437},
  };
  for (const auto& c : cases) {
    // Rejected values must leave kCp437 here; as it is also the starting value, those rows pass
    // whether or not the parser writes it.
    CallerCharset got = CallerCharset::kCp437;
    EXPECT_EQ(ParseCallerCharset(c.value, &got), c.ok) << c.value;
    EXPECT_EQ(got, c.charset) << c.value;
  }
}

}  // namespace
}  // namespace kit
