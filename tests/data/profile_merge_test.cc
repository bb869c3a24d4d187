// Merging one run's edits into profile.lst as other nodes left it.
#include <functional>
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

// Turns records into text, so that a failed comparison prints names and lines instead of raw
// bytes.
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
  // With one more letter these names fill the 30-byte field, leaving no terminator, and differ
  // only in the last byte. A comparison that stopped at 29 characters would take the two profiles
  // for one.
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
    // Edits are the differences between the table and the file as loaded; the file's present state
    // plays no part yet. In the case where another node edited Bo, only Ana (1 to 2) is an edit.
    // Bo is still "1" in the table, as loaded, so the "9" now in the file survives.
    const std::vector<profile_merge::Edit> edits =
        profile_merge::FindEdits(c.table, ProfileBytes(c.seen));
    std::string file = ProfileBytes(c.now);
    // The loaded bytes are passed again because an edit has to be placed by comparing the file
    // then with the file now. The string holds the present file on entry and the merged one on
    // return.
    profile_merge::ApplyEdits(c.table, edits, ProfileBytes(c.seen), &file);
    EXPECT_EQ(Described(ParseProfiles(file)), Described(c.expected)) << c.what;
    // The text comparison above gives readable failures; this one also catches bytes that the text
    // may not show, and the file's exact length.
    EXPECT_EQ(file, ProfileBytes(c.expected)) << c.what;
  }
}

TEST(ProfileMerge, UneditedBytesBehindTerminatorsCountAsUnchanged) {
  // Bytes after a NUL carry no meaning to the screens but are the stored
  // record: an untouched one is not an edit, so another node's version of
  // it is never overwritten with ours.
  prf stored = P("Ana", "hi");
  // "hi" ends at index 2, so index 10 lies behind the terminator. Together with entry 16, the last
  // of the 17, this gives the record bytes that a comparison of visible text would miss.
  stored.data[0].line[10] = 'x';  // after the terminator
  stored.data[16].line[0] = 'k';  // entry 16
  const std::string seen = ProfileBytes({stored});
  EXPECT_TRUE(profile_merge::FindEdits(std::vector<prf>{stored}, seen).empty());

  prf edited = stored;
  // A single changed byte in entry 16 is enough to make the record an edit. It is not marked as
  // added, because the profile was in the file at load.
  edited.data[16].line[1] = 'z';
  const auto edits = profile_merge::FindEdits(std::vector<prf>{edited}, seen);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_FALSE(edits[0].added);
  EXPECT_EQ(edits[0].name, "Ana");
}

TEST(ProfileMerge, TrailingPieceOfTheFileIsDropped) {
  std::string file = ProfileBytes({P("Ana", "1")}) + std::string(100, 'q');
  // With no table, no edits and nothing loaded, the only work left is cutting the file back to
  // whole records. The 100 bytes are less than one 846-byte record, so they all go.
  profile_merge::ApplyEdits({}, {}, "", &file);
  EXPECT_EQ(file, ProfileBytes({P("Ana", "1")}));
}

}  // namespace

// A door that loaded before the sysop removed or renamed profiles saves
// afterwards: its edits land on the profile it edited or are appended,
// never on a profile that moved into that profile's place.
struct StaleCase {
  const char* what;
  std::vector<prf> seen;   // what the door loaded
  std::vector<prf> table;  // the door's profiles at save time
  std::vector<prf> now;    // after the sysop's change (and other saves)
  std::vector<prf> expected;
};

TEST(ProfileMerge, SaveAfterTheSysopsChangeLosesNothing) {
  // The cases turn on which stored record an edit belongs to once places have shifted. With Twin a
  // and b loaded, a edited to A and only b left in the file, no record is the one that was edited,
  // so A is appended and b stays. If b was edited to B instead, the untouched b is found at its
  // new place and replaced. An edited profile that has both moved and changed, such as Cy "9", is
  // kept beside our version, since a doubled profile loses nobody's text.
  const std::vector<StaleCase> cases = {
      {"edit of the profile the sysop removed comes back, others stay",
       {P("Ana", "1"), P("Bo", "1"), P("Cy", "1")},
       {P("Ana", "1"), P("Bo", "2"), P("Cy", "1")},
       {P("Ana", "1"), P("Cy", "1")},
       {P("Ana", "1"), P("Cy", "1"), P("Bo", "2")}},
      {"first of two same-named removed: the second is not overwritten",
       {P("Twin", "a"), P("Twin", "b")}, {P("Twin", "A"), P("Twin", "b")},
       {P("Twin", "b")}, {P("Twin", "b"), P("Twin", "A")}},
      {"... even when another profile of the name was added since",
       {P("Twin", "a"), P("Twin", "b")}, {P("Twin", "A"), P("Twin", "b")},
       {P("Twin", "b"), P("Twin", "new")},
       {P("Twin", "b"), P("Twin", "new"), P("Twin", "A")}},
      {"second of two same-named edited after the first was removed",
       {P("Twin", "a"), P("Twin", "b")}, {P("Twin", "a"), P("Twin", "B")},
       {P("Twin", "b")}, {P("Twin", "B")}},
      {"a profile moved up by a removal is still found",
       {P("Ana", "1"), P("Bo", "1"), P("Cy", "1")},
       {P("Ana", "1"), P("Bo", "1"), P("Cy", "2")},
       {P("Bo", "1"), P("Cy", "1")}, {P("Bo", "1"), P("Cy", "2")}},
      {"moved and also changed by another node: both kept",
       {P("Ana", "1"), P("Cy", "1")}, {P("Ana", "1"), P("Cy", "2")},
       {P("Cy", "9")}, {P("Cy", "9"), P("Cy", "2")}},
      {"renamed meanwhile: the edit is kept under the name it had",
       {P("Ana", "1"), P("Bo", "1")}, {P("Ana", "1"), P("Bo", "2")},
       {P("Ana", "1"), P("Robert", "1")},
       {P("Ana", "1"), P("Robert", "1"), P("Bo", "2")}},
      {"one of three same-named removed, names still line up: the one "
       "added since is not overwritten",
       {P("Twin", "a"), P("Twin", "b")}, {P("Twin", "a"), P("Twin", "B")},
       {P("Twin", "b"), P("Twin", "c")}, {P("Twin", "B"), P("Twin", "c")}},
      {"a removal elsewhere does not disturb an edit in place",
       {P("Ana", "1"), P("Bo", "1"), P("Cy", "1")},
       {P("Ana", "2"), P("Bo", "1"), P("Cy", "1")},
       {P("Ana", "1"), P("Cy", "1")}, {P("Ana", "2"), P("Cy", "1")}},
  };
  for (const StaleCase& c : cases) {
    const std::string seen = ProfileBytes(c.seen);
    // The door's edits are worked out from its own load alone, so the sysop's removals and renames
    // do not show up as edits. They matter only when ApplyEdits looks for a place in the file.
    const auto edits = profile_merge::FindEdits(c.table, seen);
    std::string file = ProfileBytes(c.now);
    profile_merge::ApplyEdits(c.table, edits, seen, &file);
    EXPECT_EQ(Described(ParseProfiles(file)), Described(c.expected)) << c.what;
  }
}

TEST(ProfileMerge, SysopRemovesAndRenames) {
  // Two of the names differ only in case, at indexes 1 and 3, and four stray bytes follow the last
  // whole record. Each block below works on its own copy.
  const std::string stored =
      ProfileBytes({P("Ana", "1"), P("bo", "1"), P("Cy", "1"), P("BO", "2")}) +
      "torn";
  {
    std::string file = stored, err;
    int removed = 0;
    // "Bo" is spelled like neither stored name, yet both "bo" and "BO" go. The stray tail goes
    // with them.
    ASSERT_TRUE(profile_merge::RemoveByName("Bo", &file, &removed, &err));
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(file, ProfileBytes({P("Ana", "1"), P("Cy", "1")}));
  }
  {
    std::string file = stored, err;
    // The index, counted from 0, picks the record, and the name only has to agree with it
    // regardless of case. So "BO" at 3 is removed and "bo" at 1 stays.
    ASSERT_TRUE(profile_merge::RemoveAt(3, "bo", &file, &err)) << err;
    EXPECT_EQ(file, ProfileBytes({P("Ana", "1"), P("bo", "1"), P("Cy", "1")}));
  }
  {
    std::string file = stored, err;
    int renamed = 0;
    // Thirty bytes is the longest name accepted, filling the field without a terminator; 31 is
    // among the refusals below.
    const std::string full(30, 'R');
    ASSERT_TRUE(profile_merge::Rename("BO", full, &file, &renamed, &err));
    EXPECT_EQ(renamed, 2);
    EXPECT_EQ(file, ProfileBytes({P("Ana", "1"), P(full, "1"), P("Cy", "1"),
                                  P(full, "2")}));
  }
  // Refusals leave the file as it was and say what to do.
  struct Refusal {
    const char* what;
    std::function<bool(std::string*, std::string*)> run;
    const char* hint;
  };
  // Only there because RemoveByName and Rename need somewhere to put their count; its value is not
  // checked.
  int n = 0;
  const std::vector<Refusal> refusals = {
      {"remove unknown", [&](std::string* f, std::string* e) {
         return profile_merge::RemoveByName("Dee", f, &n, e); }, "list"},
      {"index past the end", [&](std::string* f, std::string* e) {
         // The four whole records have indexes 0 to 3, so 4 is the first one past the end. The
         // stray tail does not count as a fifth.
         return profile_merge::RemoveAt(4, "Ana", f, e); }, "list"},
      {"index names another", [&](std::string* f, std::string* e) {
         // Index 1 holds "bo". Asking for the name as well as the index stops a removal based on
         // an outdated list from hitting another profile.
         return profile_merge::RemoveAt(1, "Ana", f, e); }, "changed"},
      {"rename onto a taken name", [&](std::string* f, std::string* e) {
         // "cy" is taken because the stored "Cy" matches it regardless of case.
         return profile_merge::Rename("Ana", "cy", f, &n, e); }, "first"},
      {"rename to 31 bytes", [&](std::string* f, std::string* e) {
         return profile_merge::Rename("Ana", std::string(31, 'x'), f, &n, e); },
       "30"},
      {"rename to an escape", [&](std::string* f, std::string* e) {
         return profile_merge::Rename("Ana", "A\x1b[2J", f, &n, e); },
       "control"},
      {"rename unknown", [&](std::string* f, std::string* e) {
         return profile_merge::Rename("Dee", "Eve", f, &n, e); }, "list"},
  };
  for (const Refusal& r : refusals) {
    std::string file = stored, err;
    EXPECT_FALSE(r.run(&file, &err)) << r.what;
    // The stray tail must still be there too: a refused change does not even trim the file, while
    // a successful one does.
    EXPECT_EQ(file, stored) << r.what;
    EXPECT_NE(err.find(r.hint), std::string::npos) << r.what << ": " << err;
  }
}

TEST(ProfileMerge, ImportMatchesNamesAsTheDoorDoes) {
  // "OLD 1" is the stored "Old 1" to the door: it replaces it. The store's
  // own duplicate ("ana" behind "Ana") is left alone.
  const std::string stored =
      ProfileBytes({P("Old 1", "1"), P("Bo", "1"), P("Ana", "a"), P("ana", "b")});
  const std::vector<prf> records = {P("OLD 1", "2"), P("Cy", "1"), P("ANA", "c")};
  profile_merge::ImportPlan plan;
  std::string err;
  ASSERT_TRUE(profile_merge::PlanImport(records, stored, &plan, &err)) << err;
  // One entry for each imported record: the index of the stored record it replaces, or -1 to
  // append it. "OLD 1" matches index 0, "Cy" has no match, and "ANA" takes the first of its two
  // matches, 2 and not 3.
  EXPECT_EQ(plan.target, (std::vector<std::ptrdiff_t>{0, -1, 2}));
  EXPECT_EQ(plan.replaced, 2);
  EXPECT_EQ(plan.appended, 1);
  // The plan's indexes refer to whole records, so a stray tail does not upset them. It has to be
  // cut before "Cy" is appended, or that record would start off its 846-byte boundary.
  std::string file = stored + "torn";
  profile_merge::ApplyImport(records, plan, &file);
  // A replaced record takes the imported spelling of its name as well as the text, so "Old 1"
  // becomes "OLD 1" in the same place.
  EXPECT_EQ(file, ProfileBytes({P("OLD 1", "2"), P("Bo", "1"), P("ANA", "c"),
                                P("ana", "b"), P("Cy", "1")}));

  // Two records the door cannot tell apart are refused, exact or by case.
  for (const char* twin : {"twin", "Twin"}) {
    // The clash is within the import itself, as the store has no Twin. The message counts records
    // from 1, so indexes 0 and 2 are reported as profiles 1 and 3, each with its own spelling.
    EXPECT_FALSE(profile_merge::PlanImport(
        std::vector<prf>{P("Twin", "1"), P("Bo", "x"), P(twin, "2")}, stored,
        &plan, &err));
    EXPECT_NE(err.find("profiles 1 (\"Twin\") and 3 (\"" + std::string(twin) +
                       "\") have one name"),
              std::string::npos)
        << err;
  }
}
