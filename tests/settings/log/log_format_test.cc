// The log's line layouts, byte for byte.
#include "settings/log/log_format.h"

#include <ctime>
#include <string>

#include "gtest/gtest.h"

namespace {

// Takes the year and month as people write them. std::tm counts years from 1900 and months from 0,
// so 2024 and 12 become 124 and 11. The weekday stays 0, as the header gets its day name as an
// argument.
std::tm At(int year, int month, int day, int hour, int min, int sec) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  return t;
}

TEST(LogFormatTest, HeaderCountsTheYearFrom1900) {
  struct Case {
    std::tm when;
    const char *day, *month, *expected;
  };
  // The year printed is tm_year padded to two digits, not the last two digits of the year: 2024
  // gives 124 and 1905 gives 05.
  const Case cases[] = {
      {At(1996, 3, 5, 9, 0, 0), "Tue", "Mar",
       "\n----------  Tue 05 Mar 96, Door\n"},
      {At(2024, 12, 31, 23, 0, 0), "Tue", "Dec",
       "\n----------  Tue 31 Dec 124, Door\n"},
      {At(2000, 1, 1, 0, 0, 0), "Sat", "Jan",
       "\n----------  Sat 01 Jan 100, Door\n"},
      {At(1905, 7, 9, 0, 0, 0), "Sun", "Jul",
       "\n----------  Sun 09 Jul 05, Door\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::FormatLogHeader(c.when, c.day, c.month, "Door"), c.expected);
  }
}

TEST(LogFormatTest, EntryRightAlignsTheHour) {
  struct Case {
    int hour, min, sec;
    const char* expected;
  };
  // The hour is padded with a space, minutes and seconds with a zero.
  const Case cases[] = {
      {9, 5, 7, ">  9:05:07  text\n"},    {13, 5, 7, "> 13:05:07  text\n"},
      {0, 0, 0, ">  0:00:00  text\n"},    {10, 0, 0, "> 10:00:00  text\n"},
      {23, 59, 59, "> 23:59:59  text\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::FormatLogEntry(At(2024, 1, 1, c.hour, c.min, c.sec), "text"),
              c.expected);
  }
  // An empty text keeps the two spaces before it.
  EXPECT_EQ(kit::FormatLogEntry(At(2024, 1, 1, 9, 5, 7), ""), ">  9:05:07  \n");
}

TEST(LogFormatTest, FillLogMessageTakesOneParameterAndNoOtherFormat) {
  struct Case {
    const char *message, *value, *expected;
  };
  const Case cases[] = {
      {"%s entering door", "Bob", "Bob entering door"},
      {"Exiting door with errorlevel %d", "0",
       "Exiting door with errorlevel 0"},
      {"no parameter", "x", "no parameter"},
      {"%s and %s", "a", "a and %s"},  // one value, never read past it
      {"100%% %s", "sure", "100% sure"},
      {"%n%x%", "v", "%n%x%"},   // not a conversion we fill: left alone
      {"%s", "%d %s", "%d %s"},  // the value is not read as a format
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::FillLogMessage(c.message, c.value), c.expected) << c.message;
  }
  // The result is cut to 256 characters unless a limit is given. With 20, "Reason for chat: "
  // takes 17 and leaves 3 for "hel".
  const std::string long_name(400, 'n');
  EXPECT_EQ(kit::FillLogMessage("%s", long_name).size(), 256u);
  EXPECT_EQ(kit::FillLogMessage("Reason for chat: %s", "help me", 20),
            "Reason for chat: hel");
}

TEST(LogFormatTest, DosLineEnds) {
  EXPECT_EQ(kit::ToDosLineEnds("\na\nb"), "\r\na\r\nb");
  EXPECT_EQ(kit::ToDosLineEnds("plain"), "plain");
  // The length is given because a string built from the pointer alone would stop at the NUL. The
  // NUL passes through and the LF gains a CR, so 3 bytes become 4.
  EXPECT_EQ(kit::ToDosLineEnds(std::string("a\0\n", 3)),
            std::string("a\0\r\n", 4));
}

}  // namespace
