/*
 * Checks that a name selects a personality only when the whole name matches, in any letter case.
 * Padding, an abbreviation, extra letters and an empty value all give kStandard. The view of
 * length 8 includes the NUL after WILDCAT, so a comparison that stopped there would wrongly match.
 */
#include "kit/platform/personality.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(PersonalityFromNameTest, ExactNamesInAnyCaseElseStandard) {
  const struct {
    std::string_view value;
    Personality want;
  } cases[] = {
      {"STANDARD", Personality::kStandard},
      {"remoteaccess", Personality::kRemoteAccess},
      {"Wildcat", Personality::kWildcat},
      {"pcBoard", Personality::kPcBoard},
      {"", Personality::kStandard},
      {" PCBOARD", Personality::kStandard},
      {"PCBOARD ", Personality::kStandard},
      {"WILDCATS", Personality::kStandard},
      {"PC BOARD", Personality::kStandard},
      {"RA", Personality::kStandard},
      {std::string_view("WILDCAT\0", 8), Personality::kStandard},
      {"REMOTEACCESSREMOTEACCESSREMOTEACCESS", Personality::kStandard},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PersonalityFromName(c.value), c.want) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace kit
