// zbx-profiles: its export forms, its check, and its commands on a store in
// a scratch directory.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/profile_io.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tools/profiles/profile_formats.h"
#include "tools/profiles/profiles_cli.h"
#include "tools/profiles/store_check.h"
#include "tests/tools/tool_run.h"

namespace {

using test_support::MakeProfile;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::TempDir;

constexpr char kFile[] = "profile.lst";

// A store that exercises every corner of the record: full 30- and 48-byte
// fields, markup, CP437 bytes above 127, bytes behind terminators and the
// unseen 17th entry.
std::vector<prf> EdgeStore() {
  // Thirty and 48 bytes are the whole width of the name and of a line, so neither field has room
  // left for a terminating NUL.
  prf full = MakeProfile(std::string(30, 'N'),
                         {std::string(48, 'x'), "`bright red on blue`hot"});
  // Bytes 8E and 99 are Ä and Ö in CP437, which the export test expects as the UTF-8 pairs C3 84
  // and C3 96. The quotes and the backslash in the second line have to be escaped inside a quoted
  // string.
  prf art = MakeProfile("K\x8e\x99nig \xb0\xb1\xb2",
                        {"\xc9\xcd\xcd\xbb caf\x82 \xe1\xfe\xff", "\"q\" \\ `"});
  art.data[2].line[0] = 'a';
  art.data[2].line[1] = '\0';
  art.data[2].line[2] = 'z';  // behind the terminator
  art.data[3].line[0] = '\x1b';  // a control byte survives export too
  art.data[16].line[5] = '\x7f';
  prf junk_name = MakeProfile("Bob", {"plain"});
  // The name's NUL stands at index 3, so an export that stopped at the terminator would lose this
  // byte and fail the byte comparison.
  junk_name.player_name[4] = 'j';  // "Bob\0j"
  return {full, art, junk_name, MakeProfile("Empty Lines", {})};
}

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += text;
  return out;
}

using test_support::Tool;
using test_support::ToolRun;

// Both export forms make the round trip twice: first by direct calls to the export and import
// functions, then through the commands and real files.
TEST(ProfilesTool, ExportThenImportGivesTheStoreBackByteForByte) {
  const std::vector<prf> store = EdgeStore();
  for (const bool json : {false, true}) {
    const std::string text = json ? profiles_tool::ExportJson(store)
                                  : profiles_tool::ExportText(store);
    std::vector<prf> back;
    std::string err;
    ASSERT_TRUE(profiles_tool::ParseImport(text, "x", &back, &err)) << err;
    // The encoded bytes are compared, not the visible text, so a difference behind a terminator
    // counts as well.
    EXPECT_EQ(ProfileBytes(back), ProfileBytes(store)) << text;
    // What a sysop reads: glyphs, not raw high bytes or escapes.
    EXPECT_NE(text.find("K\xc3\x84\xc3\x96nig \xe2\x96\x91"), std::string::npos);
    // The store holds an ESC byte, so a form that copied it through unchanged would fail here.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
  }

  // And through the commands, into an empty store.
  TempDir dir;
  // The commands look for profile.lst in the current directory, so the test has to stand in the
  // scratch directory before it runs one.
  dir.Enter();
  ASSERT_TRUE(dir.Write("store.txt", profiles_tool::ExportText(store)));
  ASSERT_EQ(Tool({"import", "store.txt"}).status, 0);
  EXPECT_EQ(dir.Read(kFile), ProfileBytes(store));
  const ToolRun json = Tool({"export", "--json"});
  ASSERT_EQ(json.status, 0);
  ASSERT_TRUE(dir.Write("store.json", json.out));
  // Import appends to what the store holds, so the store is emptied first; otherwise the second
  // import would leave every profile in it twice.
  ASSERT_TRUE(dir.Write(kFile, ""));
  ASSERT_EQ(Tool({"import", "store.json"}).status, 0);
  EXPECT_EQ(dir.Read(kFile), ProfileBytes(store));
}

TEST(ProfilesTool, ImportRefusesWhatDoesNotFitAndSaysWhere) {
  const std::string head = "profile\nname \"Ana\"\n";
  struct Bad {
    std::string text;
    const char* message;
  };
  const std::vector<Bad> cases = {
      {"profile\nname \"" + std::string(31, 'n') + "\"\nend\n",
       "x:2: the name is 31 bytes; it holds at most 30"},
      {head + "line 3 \"" + std::string(49, 'l') + "\"\nend\n",
       "x:3: line 3 is 49 bytes; it holds at most 48"},
      {head + "line 1 \"a\tb\"\nend\n", "x:3: a raw control byte"},
      {head + "line 1 \"a" + std::string(1, '\0') + "b\"\nend\n",
       "x:3: a raw NUL byte; write it as \\0"},
      {head + "line 1 \"\\q\"\nend\n", "x:3: unknown escape"},
      {head + "line 1 \"\xe2\x82\xac\"\nend\n", "x:3: '\xe2\x82\xac' (U+20AC) is no CP437"},
      {head + "line 18 \"\"\nend\n", "x:3: line numbers go from 1 to 17"},
      {head, "x:2: the last profile has no \"end\""},
      {"profile\nline 1 \"a\"\nend\n", "x:3: the profile has no name"},
      {"profile\nname \"\\0x\"\nend\n", "x:2: the profile has no name"},
      {"[{\"name\": \"Ana\", \"lines\": [" + Repeat("\"\",", 16) + "\"\"]}]",
       "more than 16 lines"},
      {"[{\"name\": \"Ana\",\n \"colour\": \"red\"}]", "x:2: unknown or repeated key"},
      {"[{\"name\": \"" + std::string(31, 'n') + "\"}]", "holds at most 30"},
      {"[{\"lines\": []}]", "the profile has no name"},
  };
  for (const Bad& c : cases) {
    std::vector<prf> out;
    std::string err;
    EXPECT_FALSE(profiles_tool::ParseImport(c.text, "x", &out, &err)) << c.text;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n-> " << err;
  }

  // Full fields fit exactly; a refused import leaves the store alone.
  std::vector<prf> out;
  std::string err;
  // The same limits from the allowed side: 30 and 48 bytes must pass, which pins the boundary
  // between these sizes and the refused 31 and 49.
  ASSERT_TRUE(profiles_tool::ParseImport(
      "profile\nname \"" + std::string(30, 'n') + "\"\nline 16 \"" +
          std::string(48, 'l') + "\"\nend\n",
      "x", &out, &err))
      << err;
  TempDir dir;
  dir.Enter();
  const std::string stored = ProfileBytes({MakeProfile("Ana", {"1"})});
  ASSERT_TRUE(dir.Write(kFile, stored));
  ASSERT_TRUE(dir.Write("bad.txt", cases[0].text));
  const ToolRun run = Tool({"import", "bad.txt"});
  EXPECT_EQ(run.status, profiles_tool::kExitFailed);
  // The command gives the file's name as the source, so the "x:2:" of the direct call becomes
  // "bad.txt:2:".
  EXPECT_NE(run.err.find("bad.txt:2:"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read(kFile), stored);
}

// Each plant is a copy of one clean store with a single fault added, so a finding can be traced to
// that fault. The clean store itself contains markup and high CP437 bytes, which must not be
// reported.
TEST(ProfilesTool, CheckFindsEachPlantedFault) {
  const std::string clean = ProfileBytes(
      {MakeProfile("Ana", {"`bright red`hi \xb0\xb1"}), MakeProfile("Bo", {"x"})});
  struct Plant {
    const char* what;
    std::string bytes;
    const char* finding;
  };
  // Overwrites the start of a record's second line. A record is 846 bytes, a 30-byte name and 17
  // lines of 48, so for record 1 the offset is 846 + 30 + 48 = 924. The store keeps its length
  // because as many bytes are replaced as are written. Records count from 0 here but from 1 in the
  // findings.
  const auto with_line = [&](int record, std::string_view text) {
    std::string b = clean;
    const std::size_t at = static_cast<std::size_t>(record) * 846 + 30 + 48;
    b.replace(at, text.size(), text);
    return b;
  };
  // "ANA" differs from "Ana" only in case, yet the two must count as one name; the finding quotes
  // the spelling of the first record.
  std::string dup = clean + ProfileBytes({MakeProfile("ANA", {})});
  std::string nameless = clean + ProfileBytes({MakeProfile("", {"x"})});
  const std::vector<Plant> plants = {
      {"torn tail", clean + "tail", "4 bytes at the end are dropped"},
      {"escape", with_line(1, "a\x1b[2Jb"), "record 2 (\"Bo\") line 2, column 2: byte 0x1B (ESC)"},
      {"line feed", with_line(0, "a\nb"), "line 2, column 2: byte 0x0A (line feed)"},
      {"AVATAR code", with_line(0, "\x16\x01"), "byte 0x16 (AVATAR ^V)"},
      {"unterminated line", with_line(1, std::string(48, 'u')),
       "record 2 (\"Bo\") line 2: fills all 48 bytes"},
      {"duplicate names", dup, "records 1, 3 share the name \"Ana\""},
      {"no name", nameless, "record 3 (\"\"): no name"},
  };
  const std::vector<profiles_tool::Finding> none = profiles_tool::CheckStore(clean);
  EXPECT_TRUE(none.empty());
  // The demo store that installs beside the door is a clean one too.
  for (const auto& f : profiles_tool::CheckStore(test_support::ReadBytes(
           std::string(ZBX_SOURCE_DIR) + "/assets/profile.lst"))) {
    // Notes are allowed in the shipped store; only findings marked as problems fail the test.
    EXPECT_FALSE(f.problem) << f.text;
  }
  for (const Plant& p : plants) {
    bool found = false;
    for (const auto& f : profiles_tool::CheckStore(p.bytes)) {
      // One problem with the expected text is enough, so further findings for the same bytes do
      // not fail the case.
      found = found || (f.problem && f.text.find(p.finding) != std::string::npos);
    }
    EXPECT_TRUE(found) << p.what;
  }
  // A 30-byte name is how the door stores long game names: a note only.
  const auto notes = profiles_tool::CheckStore(
      ProfileBytes({MakeProfile(std::string(30, 'N'), {"x"})}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_FALSE(notes[0].problem);

  // The exit status tells the two apart.
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write(kFile, clean));
  const ToolRun ok = Tool({"check"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_NE(ok.out.find("2 profiles, all is well"), std::string::npos) << ok.out;
  // The second plant is the ESC byte in Bo's second line. The output must count exactly that one
  // problem, so the order of the plants matters here.
  ASSERT_TRUE(dir.Write(kFile, plants[1].bytes));
  const ToolRun bad = Tool({"check"});
  EXPECT_EQ(bad.status, profiles_tool::kExitFailed);
  EXPECT_NE(bad.out.find("1 problem"), std::string::npos) << bad.out;
}

// Read-only commands run first, on the untouched store; the steps after them change it one after
// another, and the names left at the end are compared.
TEST(ProfilesTool, CommandsOnAStore) {
  TempDir dir;
  dir.Enter();
  // The positions are 1 Ana, 2 Bo, 3 bo and 4 Cy. Ana has an empty line between two written ones,
  // and the list is expected to show 2 for her, so empty lines are not counted.
  ASSERT_TRUE(dir.Write(kFile, ProfileBytes({
      MakeProfile("Ana", {"`bright cyan`Pilot", "", "two"}),
      MakeProfile("Bo", {"esc \x1b[2J here"}), MakeProfile("bo", {"twin"}),
      MakeProfile("Cy", {"x"})})));

  const ToolRun list = Tool({"list"});
  EXPECT_EQ(list.status, 0);
  // The markup is taken out; control bytes are shown, never sent to the
  // sysop's terminal.
  EXPECT_NE(list.out.find("   1  Ana                                 2  "
                          "Pilot\n"),
            std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("esc \\x1b[2J here"), std::string::npos);
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);

  const ToolRun plain = Tool({"show", "ana"});
  EXPECT_NE(plain.out.find("  1  Pilot\n"), std::string::npos) << plain.out;
  const ToolRun written = Tool({"show", "ana", "--markup"});
  EXPECT_NE(written.out.find("  1  `bright cyan`Pilot\n"), std::string::npos);
  // The bar is 48 columns wide and "Pilot" takes five of them, so 43 spaces must follow in the
  // bar's own colour.
  const ToolRun colour = Tool({"show", "Ana"}, /*color=*/true);
  // On the first line's bar (bright white on cyan), the markup's bright
  // cyan on black, then the bar again to its 48th column.
  EXPECT_NE(colour.out.find("  1  \x1b[0;1;46m\x1b[36;40mPilot\x1b[37;46m" +
                            std::string(43, ' ') + "\x1b[0m\n"),
            std::string::npos)
      << colour.out;

  struct Step {
    std::vector<std::string> args;
    int status;
    const char* says;  // in stdout on success, stderr otherwise
  };
  // The steps share one store, so their order matters. Position 2 is Bo, so removing Cy there is
  // refused; removing position 3 takes "bo" and leaves Ana, Bo and Cy. After Cy becomes Cyrus,
  // "remove bo" matches Bo regardless of case, and the same command then finds nobody. Status 1 is
  // a refused or failed command, 2 a wrong command line.
  const std::vector<Step> steps = {
      {{"remove", "Cy", "--index", "2"}, 1, "profile 2 is \"Bo\", not \"Cy\"; the store changed"},
      {{"remove", "Bo", "--index", "3"}, 0, "removed profile 3"},
      {{"rename", "Cy", "ana"}, 1, "profile 1 is already named \"Ana\""},
      {{"rename", "Cy", "Cyrus"}, 0, "renamed 1 profile to \"Cyrus\""},
      {{"remove", "bo"}, 0, "removed 1 profile named \"bo\""},
      {{"remove", "bo"}, 1, "no profile is named \"bo\""},
      {{"show", "Dee"}, 1, "no profile is named \"Dee\""},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"rename", "x"}, 2, "wrong arguments for rename"},
  };
  for (const Step& s : steps) {
    const ToolRun run = Tool(s.args);
    EXPECT_EQ(run.status, s.status) << s.args[0] << " " << run.err;
    const std::string said = s.status == 0 ? run.out : run.err;
    const std::string want(s.says);
    // A "..." in the expected text ends the part that is compared; without one, find returns npos
    // and substr keeps the whole string.
    EXPECT_NE(said.find(want.substr(0, want.find("..."))), std::string::npos)
        << said;
  }
  std::vector<std::string> names;
  for (const prf& r : ParseProfiles(dir.Read(kFile))) {
    names.emplace_back(fixed_text::View(r.player_name));
  }
  // Only the successful steps left a trace: the refused rename to "ana" changed neither profile.
  EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Cyrus"}));

  // Elsewhere, -d names the door directory; without a store it says so.
  TempDir other;
  const ToolRun missing = Tool({"-d", other.path(), "list"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no profile.lst in \"" + other.path() +
                             "\"; name the door directory with -d DIR"),
            std::string::npos)
      << missing.err;
}

// Three directories keep the roles apart: where the command is typed, a door directory with a
// store, and one without. After the refused commands the store must have its old bytes, and no new
// store may have appeared.
TEST(ProfilesTool, MistypedCommandsChangeNothingAndSayWhy) {
  TempDir home;  // where the sysop is
  home.Enter();
  TempDir door;   // -d names it
  TempDir empty;  // a door directory without a store
  const std::string store = ProfileBytes({MakeProfile("Ana", {"a"})});
  ASSERT_TRUE(door.Write(kFile, store));
  const std::vector<prf> backup = {MakeProfile("Bo", {"b"})};
  ASSERT_TRUE(home.Write("backup.txt", profiles_tool::ExportText(backup)));
  // A real directory under this name makes the import fail on reading it, not on a missing file.
  ASSERT_EQ(::mkdir(home.Path("folder").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // in stdout on success, stderr otherwise
  };
  // An index without a name is refused although it would pick out one profile: the name is what
  // shows whether the position still holds the profile that was meant.
  const std::vector<Case> cases = {
      {{"-d", door.path(), "import", "folder"}, 1, "cannot read folder"},
      {{"-d", door.path(), "remove", "--index", "1"},
       2,
       "remove needs the profile's NAME"},
      {{"-d", empty.path(), "remove", "Ana"}, 1, "no profile.lst in"},
      {{"-d", empty.path(), "rename", "Ana", "Bo"}, 1, "no profile.lst in"},
      {{"list", "-d", door.path()}, 2, "-d DIR goes before the command"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << "\n" << run.out << run.err;
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.says),
              std::string::npos)
        << run.out << run.err;
    std::filesystem::current_path(home.path());
  }
  EXPECT_EQ(door.Read(kFile), store);
  // A remove or rename that finds no store must not leave an empty one behind.
  EXPECT_FALSE(std::filesystem::exists(empty.Path(kFile)));

  // A file named on the command line is the sysop's, not the door
  // directory's.
  ASSERT_EQ(Tool({"-d", door.path(), "import", "backup.txt"}).status, 0);
  std::filesystem::current_path(home.path());
  // Import adds behind the existing records, so Ana's bytes stay first and Bo's follow.
  EXPECT_EQ(door.Read(kFile), store + ProfileBytes(backup));
}

TEST(ProfilesTool, ADoorThatLoadedBeforeARemovalLosesNothingWhenItSaves) {
  // The caller "Twin" has two profiles; the sysop removes the first while
  // the caller's door, which loaded both, is in the editor with the first.
  TempDir dir;
  dir.Enter();
  ASSERT_TRUE(dir.Write(kFile, ProfileBytes({MakeProfile("Twin", {"first"}),
                                             MakeProfile("Twin", {"second"}),
                                             MakeProfile("Cy", {"x"})})));
  auto& clock = od_platform::SystemClock();
  std::vector<prf> table;
  profile_merge::Seen seen;
  std::string err;
  // Load fills both the table and the record of what was seen in the file; Save needs the latter
  // to tell what changed on disk since.
  ASSERT_EQ(profile_io::Load(kFile, clock, &table, &seen),
            profile_io::LoadStatus::kLoaded);
  // The removal has to fall between Load and Save. The file now starts with "second", while entry
  // 0 of the loaded table is still "first".
  ASSERT_EQ(Tool({"remove", "Twin", "--index", "1"}).status, 0);
  fixed_text::Assign(table[0].data[0].line, "first, edited");
  int count = 3;
  // Writing entry 0 back by position would destroy "second", so Save has to match the loaded
  // profiles against the present file. The count of 3 is the size of the table as it was loaded.
  ASSERT_TRUE(profile_io::Save(kFile, clock, &table, &count, &seen).ok());
  std::vector<std::string> got;
  for (const prf& r : ParseProfiles(dir.Read(kFile))) {
    got.push_back(test_support::Describe(r));
  }
  // "second" is not overwritten; the edit comes back at the end.
  EXPECT_EQ(got, (std::vector<std::string>{"Twin|second", "Cy|x",
                                           "Twin|first, edited"}));
}

// Reads the documented commands line by line, skipping blank lines and those that start with "#",
// and looks for each usage in the help text.
TEST(ProfilesTool, HelpNamesEveryDocumentedCommand) {
  // docs/man/zbx-profiles.commands feeds zbx-profiles(1) and the README.
  const std::string docs = test_support::ReadBytes(
      std::string(ZBX_SOURCE_DIR) + "/docs/man/zbx-profiles.commands");
  ASSERT_FALSE(docs.empty());
  const std::string& help = profiles_tool::ProfilesHelpText();
  std::size_t start = 0;
  int commands = 0;
  while (start < docs.size()) {
    std::size_t end = docs.find('\n', start);
    // A last line without a line feed ends at the end of the text; start then moves past the size
    // and the loop stops.
    if (end == std::string::npos) end = docs.size();
    const std::string line = docs.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // The usage is what stands before " | "; a line without that separator is used whole.
    const std::string usage = line.substr(0, line.find(" | "));
    // The two spaces in front and the blank or line feed behind make the usage match as a whole
    // entry, so "list" would not be found inside "listing".
    EXPECT_TRUE(help.find("  " + usage + " ") != std::string::npos ||
                help.find("  " + usage + "\n") != std::string::npos)
        << usage;
    ++commands;
  }
  // A command added to or taken from the documentation file needs this number changed with it. It
  // also catches a parse that skips lines it should read.
  EXPECT_EQ(commands, 14);
  EXPECT_EQ(Tool({"--help"}).out, help);
}

}  // namespace
