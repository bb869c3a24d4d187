// Counting what others changed in profile.lst since a run read it: the
// number the save's log entry gives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_changes.h"
#include "tests/support/game_data.h"

namespace {

using test_support::MakeProfile;
using test_support::ProfileBytes;

// Makes a profile with a single line of text, so a case can vary the name or the text on its own.
prf P(const std::string& name, const std::string& text) {
  return MakeProfile(name, {text});
}

// A profile rewritten under its old name counts once, but a rename counts twice: from {Ann, Bea}
// to {Ann, Bee}, Bea is gone and Bee is new. Order is ignored, while equal records count
// separately, so {a, a} to {a} is 1.
TEST(ProfileChanges, CountsEachProfileOthersAddedChangedOrRemoved) {
  const prf a = P("Ann", "a"), b = P("Bea", "b"), c = P("Cy", "c");
  const struct {
    const char* what;
    std::vector<prf> seen;
    std::vector<prf> now;
    int changes;
  } cases[] = {
      {"untouched", {a, b}, {a, b}, 0},
      {"empty, untouched", {}, {}, 0},
      {"two added by another node", {a}, {a, b, c}, 2},
      {"one rewritten", {a, b}, {a, P("Bea", "B!")}, 1},
      {"one removed by the sysop", {a, b, c}, {a, c}, 1},
      {"one removed, another added", {a, b}, {a, c}, 2},
      {"moved up, not changed", {a, b, c}, {c, a, b}, 0},
      {"renamed", {a, b}, {a, P("Bee", "b")}, 2},
      {"one of two equal records removed", {a, a}, {a}, 1},
      {"two of one name rewritten", {a, P("Ann", "x")},
       {P("Ann", "1"), P("Ann", "2")}, 2},
  };
  // Inside the loop `c` is the case and hides the profile `c` used in the table.
  for (const auto& c : cases) {
    // The earlier state goes in as a summary, the current one as raw file bytes.
    EXPECT_EQ(profile_merge::CountChangesSince(
                  profile_merge::Summarize(ProfileBytes(c.seen)),
                  ProfileBytes(c.now)),
              c.changes)
        << c.what;
  }
  // A torn last record is no profile: it changes nothing.
  EXPECT_EQ(profile_merge::CountChangesSince(
                profile_merge::Summarize(ProfileBytes({a})),
                ProfileBytes({a}) + "torn"),
            0);
}

}  // namespace
