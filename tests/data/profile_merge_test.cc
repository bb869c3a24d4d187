// Merging one run's edits into profile.lst as other nodes left it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_merge.h"
#include "tests/support/game_data.h"

namespace {

using test_support::Describe;
using test_support::MakeProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;

prf P(const std::string& name, const std::string& text) {
  return MakeProfile(name, {text});
}

std::vector<std::string> Described(const std::vector<prf>& records) {
  std::vector<std::string> out;
  for (const prf& r : records) out.push_back(Describe(r));
  return out;
}

struct MergeCase {
  const char* what;
  std::vector<prf> seen;   // the file as this run loaded it
  std::vector<prf> table;  // the run's profiles at save time
  std::vector<prf> now;    // the file as the save finds it
  std::vector<prf> expected;
};

TEST(ProfileMerge, AppliesOnlyThisRunsEdits) {
  const std::string n29(29, 'N');
  const std::vector<MergeCase> cases = {
      {"edit with nobody else", {P("Ana", "1"), P("Bo", "1")},
       {P("Ana", "1"), P("Bo", "2")}, {P("Ana", "1"), P("Bo", "1")},
       {P("Ana", "1"), P("Bo", "2")}},
      {"another node added a profile", {P("Ana", "1")}, {P("Ana", "2")},
       {P("Ana", "1"), P("Cy", "1")}, {P("Ana", "2"), P("Cy", "1")}},
      {"both added: ours after theirs", {P("Ana", "1")},
       {P("Ana", "1"), P("Dee", "1")}, {P("Ana", "1"), P("Cy", "1")},
       {P("Ana", "1"), P("Cy", "1"), P("Dee", "1")}},
      {"another node's edit of a profile we left alone",
       {P("Ana", "1"), P("Bo", "1")}, {P("Ana", "2"), P("Bo", "1")},
       {P("Ana", "1"), P("Bo", "9")}, {P("Ana", "2"), P("Bo", "9")}},
      {"names differing only in case, both edited",
       {P("nova", "1"), P("NOVA", "1")}, {P("nova", "2"), P("NOVA", "3")},
       {P("nova", "1"), P("NOVA", "1"), P("Cy", "1")},
       {P("nova", "2"), P("NOVA", "3"), P("Cy", "1")}},
      {"same name twice, the second edited",
       {P("Twin", "a"), P("Twin", "b")}, {P("Twin", "a"), P("Twin", "B")},
       {P("Twin", "a"), P("Twin", "b"), P("Twin", "c")},
       {P("Twin", "a"), P("Twin", "B"), P("Twin", "c")}},
      {"30-character names that share 29",
       {P(n29 + "A", "1"), P(n29 + "B", "1")},
       {P(n29 + "A", "2"), P(n29 + "B", "3")},
       {P(n29 + "A", "1"), P(n29 + "B", "1")},
       {P(n29 + "A", "2"), P(n29 + "B", "3")}},
      {"edited profile gone from the file is kept",
       {P("Ana", "1"), P("Bo", "1")}, {P("Ana", "1"), P("Bo", "2")},
       {P("Ana", "1")}, {P("Ana", "1"), P("Bo", "2")}},
      {"no edits: the file as it is", {P("Ana", "1")}, {P("Ana", "1")},
       {P("Ana", "1"), P("Cy", "1")}, {P("Ana", "1"), P("Cy", "1")}},
      {"both edited the same profile: the later save wins", {P("Ana", "1")},
       {P("Ana", "2")}, {P("Ana", "3")}, {P("Ana", "2")}},
      {"first profile into an empty file", {}, {P("Ana", "1")}, {},
       {P("Ana", "1")}},
  };
  for (const MergeCase& c : cases) {
    const std::vector<profile_merge::Edit> edits =
        profile_merge::FindEdits(c.table, ProfileBytes(c.seen));
    std::string file = ProfileBytes(c.now);
    profile_merge::ApplyEdits(c.table, edits, &file);
    EXPECT_EQ(Described(ParseProfiles(file)), Described(c.expected)) << c.what;
    EXPECT_EQ(file, ProfileBytes(c.expected)) << c.what;
  }
}

TEST(ProfileMerge, UneditedBytesBehindTerminatorsCountAsUnchanged) {
  // Bytes after a NUL carry no meaning to the screens but are the stored
  // record: an untouched one is not an edit, so another node's version of
  // it is never overwritten with ours.
  prf stored = P("Ana", "hi");
  stored.data[0].line[10] = 'x';  // after the terminator
  stored.data[16].line[0] = 'k';  // entry 16
  const std::string seen = ProfileBytes({stored});
  EXPECT_TRUE(profile_merge::FindEdits(std::vector<prf>{stored}, seen).empty());

  prf edited = stored;
  edited.data[16].line[1] = 'z';
  const auto edits = profile_merge::FindEdits(std::vector<prf>{edited}, seen);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_FALSE(edits[0].added);
  EXPECT_EQ(edits[0].name, "Ana");
}

TEST(ProfileMerge, TrailingPieceOfTheFileIsDropped) {
  std::string file = ProfileBytes({P("Ana", "1")}) + std::string(100, 'q');
  profile_merge::ApplyEdits({}, {}, &file);
  EXPECT_EQ(file, ProfileBytes({P("Ana", "1")}));
}

}  // namespace
