// The shipped assets/door.cfg: it documents every keyword, and as shipped it
// leaves the door exactly as it runs without one.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "fixed_text.h"
#include "settings/config/config_init.h"
#include "settings/config/config_keywords.h"
#include "settings/config/config_reader.h"

namespace kit {
namespace {

// Reads the bytes unchanged, line ends included. A file that can't be opened gives an empty
// string, not an error, so the tests have to notice that themselves.
std::string SampleText() {
  std::ifstream in(std::string(ZBX_SOURCE_DIR) + "/assets/door.cfg",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SampleConfigTest, MentionsEveryKeyword) {
  // Both sides are turned to capitals, so the sample may write keywords in any case.
  const std::string upper = fixed_text::AsciiUpper(SampleText());
  ASSERT_FALSE(upper.empty());
  for (const char* keyword : kDefaultConfigKeywords) {
    EXPECT_NE(upper.find(fixed_text::AsciiUpper(keyword)), std::string::npos)
        << keyword;
  }
  for (const char* keyword :
       {kCharacterSetKeyword, kTelnetKeyword, kLocalConsoleKeyword}) {
    // Searched for as they stand, so these constants must already be in capitals.
    EXPECT_NE(upper.find(keyword), std::string::npos) << keyword;
  }
  for (const char* keyword : kDefaultLineKeywords) {
    EXPECT_NE(upper.find(fixed_text::AsciiUpper(keyword)), std::string::npos)
        << keyword;
  }
}

TEST(SampleConfigTest, AsShippedChangesNothing) {
  // Only one day's paging hours are read at a time, so it takes all seven days to check every such
  // line.
  for (int weekday = 0; weekday < 7; ++weekday) {
    OdControl with{}, without{};
    HeldSettings held;
    ODFillConfigKeywords(&with);
    ODFillConfigKeywords(&without);
    ConfigContext ctx;
    ctx.weekday = weekday;
    ReadConfigText(SampleText(), ctx, &with, &held);
    ODApplyKitDefaults(&with);
    ApplyHeldSettings(held, &with);
    ODApplyKitDefaults(&without);
    // Compares whole structs, which covers fields added later too.
    EXPECT_EQ(std::memcmp(&with, &without, sizeof with), 0) << "day " << weekday;
    // These settings could be held without showing up in the struct compared above.
    EXPECT_FALSE(held.node || held.locked_bps || held.serial_port ||
                 held.sysop_name || held.system_name || held.door_dir)
        << "day " << weekday;
    EXPECT_FALSE(held.custom_file_read) << "day " << weekday;
    EXPECT_EQ(held.personality, Personality::kStandard) << "day " << weekday;
    EXPECT_EQ(held.telnet, AutoSwitch::kAuto) << "day " << weekday;
    EXPECT_EQ(held.local_console, AutoSwitch::kAuto) << "day " << weekday;
    // Proves the sample was really read: an empty text would pass the comparison but hold no
    // hours.
    EXPECT_TRUE(held.page_start_min.has_value()) << "day " << weekday;
  }
}

}  // namespace
}  // namespace kit
