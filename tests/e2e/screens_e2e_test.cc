// The profile screens as a caller meets them: the door runs as its own
// process on a socket, and what the caller receives is decoded by libvterm.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "data/profile_record.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::MakeProfile;
using test_support::TextAt;

constexpr const char* kBbsName = "Bob Walker";
constexpr const char* kPilot = "Captain Nova";

constexpr std::uint8_t Attr(int fg, int bg) { return fg + 16 * bg; }

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

class ProfileScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(door_.CopyScreenFiles());
  }

  void WriteGame(const std::vector<prf>& stored,
                 const std::string& pilot = kPilot) {
    std::string roster = test_support::PlayerRecord("Someone Else", "Eve Doe");
    roster += test_support::PlayerRecord(pilot, kBbsName, 1);
    ASSERT_TRUE(door_.WriteFile("player.lst", roster));
    ASSERT_TRUE(
        door_.WriteFile("profile.lst", test_support::ProfileBytes(stored)));
  }

  void Start() {
    ASSERT_TRUE(door_.Start({"-USERNAME", "Bob", "Walker", "-B", "38400",
                             "-P", "1", "-TIMELEFT", "30"}))
        << door_.error();
  }

  // Runs from the start to the profile screen with the sample shown.
  void StartAndEnter() {
    Start();
    ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }))
        << "no splash: " << door_.StderrLog();
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000))
        << "no title screen";
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(WaitForName("Default Dude")) << Dump();
  }

  const test_support::VtermScreen& Screen() { return door_.caller_screen(); }

  // The name bar, and a profile line n (0-15), as the caller sees them,
  // without the blanks around them.
  std::string NameBar() { return Trimmed(TextAt(Screen(), 0, 26, 25)); }
  std::string Line(int n) { return Trimmed(TextAt(Screen(), n + 1, 22, 48)); }

  // Output is paced to the link: the rest of the page may still be on its
  // way when the name bar shows, so these wait for the page to be done.
  bool WaitForName(const std::string& name, int timeout_ms = 5000) {
    return WaitForScreen([&] { return NameBar() == name; }, timeout_ms);
  }
  bool WaitForScreen(const std::function<bool()>& shown,
                     int timeout_ms = 5000) {
    const bool seen = door_.WaitFor([&] {
      Screen();
      return shown();
    }, timeout_ms);
    if (!seen) return false;
    Settle();
    return shown();
  }
  // Collects until the door has been quiet for a while.
  void Settle() {
    door_.WaitQuiet(150);
    Screen();
  }
  std::string Dump() { return test_support::DumpScreen(Screen()); }

  test_support::DoorProcess door_;
};

// The whole start screen: profile.ans with the sample painted into the bars.
TEST_F(ProfileScreensTest, StartScreenShowsTheSampleInTheBars) {
  WriteGame({});
  StartAndEnter();
  Settle();
  for (int col = 26; col <= 50; ++col) {
    EXPECT_EQ(Screen().At(0, col).attr, Attr(14, 5)) << col;
  }
  for (int row = 2; row <= 17; ++row) {
    const std::uint8_t bar = Attr(15, row % 2 == 0 ? 3 : 7);
    EXPECT_EQ(Screen().At(row - 1, 22).attr, bar) << row;
    EXPECT_EQ(Screen().At(row - 1, 69).attr, bar) << row;
  }
  EXPECT_EQ(Line(0), "Hi! I am the sample profile of this screen.");
  EXPECT_EQ(Line(15), "Clear skies!                 -- Default Dude");
  // The key help of profile.ans around the bars is still there.
  EXPECT_NE(test_support::RowText(Screen(), 20).find("quit to the game"),
            std::string::npos)
      << Dump();
}

// Keys are sent as the arrow sequences or as their control-key forms.
struct KeyForms {
  const char* name;
  const char* left;
  const char* right;
};
constexpr KeyForms kArrows{"arrows", "\x1b[D", "\x1b[C"};
constexpr KeyForms kControls{"controls", "\x13", "\x04"};

struct PagingCase {
  const char* name;
  int stored;                          // profiles "Pilot A", "Pilot B", ...
  std::string keys;                    // 'L' and 'R'
  std::vector<std::string> names;      // name bar after each key
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const KeyForms& k, std::ostream* os) { *os << k.name; }

class PagingTest : public ProfileScreensTest,
                   public testing::WithParamInterface<
                       std::tuple<PagingCase, KeyForms>> {};

TEST_P(PagingTest, ArrowsCycleThroughTheProfilesAndTheSample) {
  const auto& [paging, forms] = GetParam();
  std::vector<prf> stored;
  for (int n = 0; n < paging.stored; ++n) {
    const std::string name = std::string("Pilot ") + char('A' + n);
    stored.push_back(MakeProfile(name, {name + " says hello"}));
  }
  WriteGame(stored);
  StartAndEnter();
  for (std::size_t k = 0; k < paging.keys.size(); ++k) {
    ASSERT_TRUE(door_.Send(paging.keys[k] == 'L' ? forms.left : forms.right));
    const std::string& want = paging.names[k];
    EXPECT_TRUE(WaitForName(want)) << "after key " << k << ": " << Dump();
    if (want != "Default Dude") {
      EXPECT_EQ(Line(0), want + " says hello");
      EXPECT_EQ(Line(1), "");  // the sample's longer text is gone
    }
  }
}

const std::string kSample = "Default Dude";

INSTANTIATE_TEST_SUITE_P(
    Stores, PagingTest,
    testing::Combine(
        testing::Values(
            PagingCase{"empty", 0, "RRLL", {kSample, kSample, kSample, kSample}},
            PagingCase{"one", 1, "RRLL",
                       {kSample, "Pilot A", kSample, "Pilot A"}},
            PagingCase{"one_left_first", 1, "LL", {kSample, "Pilot A"}},
            PagingCase{"three", 3, "RRRRLL",
                       {"Pilot B", "Pilot C", kSample, "Pilot A", kSample,
                        "Pilot C"}}),
        testing::Values(kArrows, kControls)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::get<1>(info.param).name;
    });

TEST_F(ProfileScreensTest, HelpStaysUntilAKeyAndRedrawKeepsTheIndex) {
  WriteGame({MakeProfile("Pilot A", {"a"}), MakeProfile("Pilot B", {"b"}),
             MakeProfile("Pilot C", {"c"})});
  StartAndEnter();
  ASSERT_TRUE(door_.Send(kArrows.right));
  ASSERT_TRUE(WaitForName("Pilot B"));
  ASSERT_TRUE(door_.Send("?"));
  const auto help_shown = [&] {
    return test_support::RowText(Screen(), 0).find("what every key does") !=
           std::string::npos;
  };
  ASSERT_TRUE(WaitForScreen(help_shown)) << Dump();
  // An arrow paints the bars over the help; profile.ans is not sent again.
  ASSERT_TRUE(door_.Send(kArrows.right));
  ASSERT_TRUE(WaitForName("Pilot C")) << Dump();
  Settle();
  EXPECT_NE(test_support::RowText(Screen(), 22).find("press any key"),
            std::string::npos)
      << Dump();
  // Enter and a lone ESC redraw the start screen and keep the index at 2.
  for (const char* redraw : {"\r", "\x1b"}) {
    ASSERT_TRUE(door_.Send(redraw));
    ASSERT_TRUE(WaitForName("Default Dude")) << Dump();
    EXPECT_TRUE(WaitForScreen([&] { return !help_shown(); })) << Dump();
  }
  ASSERT_TRUE(door_.Send(kArrows.right));  // index 3: the sample's slot
  Settle();
  EXPECT_EQ(NameBar(), "Default Dude");
  ASSERT_TRUE(door_.Send(kArrows.right));
  EXPECT_TRUE(WaitForName("Pilot A")) << Dump();
}

TEST_F(ProfileScreensTest, KeysThatDoNothing) {
  WriteGame({MakeProfile("Pilot A", {"a"})});
  StartAndEnter();
  ASSERT_TRUE(door_.Send(kArrows.right));  // index 1, the sample again
  Settle();
  // Up, Down, Delete (ESC [ 3 ~ and DEL) leave the screen alone.
  const std::size_t before = door_.output().size();
  ASSERT_TRUE(door_.Send("\x1b[A\x1b[B\x1b[3~\x7f"));
  Settle();
  EXPECT_EQ(door_.output().size(), before)
      << testing::PrintToString(door_.output().substr(before));
  ASSERT_TRUE(door_.Send(kArrows.right));
  EXPECT_TRUE(WaitForName("Pilot A"));
}

class QuitTest : public ProfileScreensTest,
                 public testing::WithParamInterface<const char*> {};

TEST_P(QuitTest, QuitKeyLeavesTheDoor) {
  WriteGame({});
  StartAndEnter();
  ASSERT_TRUE(door_.Send(GetParam()));
  EXPECT_TRUE(door_.ReadUntil("Take care!  We'll see you soon....", 5000));
  const test_support::ExitResult result = door_.WaitExit();
  EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitTest, testing::Values("Q", "q"),
                         [](const auto& info) {
                           return std::string(info.param) == "Q" ? "upper"
                                                                 : "lower";
                         });

TEST_F(ProfileScreensTest, AuthorMarkerShowsTheRegistryCardForTheSample) {
  WriteGame({MakeProfile("Pilot A", {"Pilot A was here"})});
  ASSERT_TRUE(door_.WriteFile("author.off", ""));
  Start();
  ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }));
  ASSERT_TRUE(door_.Send(" "));
  ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000));
  ASSERT_TRUE(door_.Send(" "));
  const std::string card = "\xAE the pilot registry \xAF";
  ASSERT_TRUE(WaitForName(card)) << Dump();
  ASSERT_TRUE(door_.Send(kArrows.right));  // index 1: the card again
  ASSERT_TRUE(door_.Send(kArrows.right));  // index 0: the stored profile
  ASSERT_TRUE(WaitForName("Pilot A")) << Dump();
  EXPECT_EQ(Line(0), "Pilot A was here");
  ASSERT_TRUE(door_.Send(kArrows.left));
  ASSERT_TRUE(WaitForName(card)) << Dump();
  Settle();
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(Line(n).find("Pilot A"), std::string::npos) << Dump();
  }
}

// Fields show up to their terminator and never past their width: a 48-byte
// line and a 30-byte name without terminators, and a line with colour
// markup.
TEST_F(ProfileScreensTest, StoredFieldsShowAsStored) {
  const std::string long_name = "Arcturus Vel Maranthe-Oskoolo";  // 29
  const std::string full_name = long_name + "X";                   // 30
  const std::string full_line =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";  // 48
  ASSERT_EQ(full_line.size(), 48u);
  prf record = MakeProfile(full_name, {full_line, "next line", "",
                                       "`bright red`Alert!"});
  WriteGame({MakeProfile("Pilot A", {}), record});
  StartAndEnter();
  ASSERT_TRUE(door_.Send(kArrows.right));
  ASSERT_TRUE(WaitForScreen(
      [&] { return TextAt(Screen(), 0, 26, 30) == full_name; }))
      << Dump();
  Settle();
  // The name runs past the 25-column bar in the bar's colours.
  EXPECT_EQ(Screen().At(0, 55).attr, Attr(14, 5));
  EXPECT_EQ(TextAt(Screen(), 0, 56, 1), " ") << "name ran into the line";
  EXPECT_EQ(TextAt(Screen(), 1, 22, 48), full_line);
  EXPECT_EQ(TextAt(Screen(), 1, 70, 1), " ") << "line ran into the next";
  EXPECT_EQ(Line(1), "next line");
  // The colour words are not shown; the text after them is bright red on
  // black, the markup's own background.
  EXPECT_EQ(Line(3), "Alert!");
  EXPECT_EQ(Screen().At(4, 22).attr, Attr(12, 0));
}

// Editor: keys are sent in one go where the door reads them in order; the
// screen is checked where it tells the state.
class EditorTest : public ProfileScreensTest {
 protected:
  bool EditorOpen() {
    return WaitForScreen([&] {
      return test_support::RowText(Screen(), 17).rfind(" EDIT ", 0) == 0;
    });
  }
  bool Saved() {
    return WaitForScreen([&] {
      return test_support::RowText(Screen(), 17).rfind(" SAVED ", 0) == 0;
    });
  }
  std::vector<prf> StoredProfiles() {
    return test_support::ParseProfiles(door_.ReadFile("profile.lst"));
  }
  bool CursorAt(int row, int col) {
    return WaitForScreen([&] {
      return Screen().cursor_row() == row - 1 &&
             Screen().cursor_col() == col - 1;
    });
  }
};

std::string LineOf(const prf& record, int n) {
  return std::string(fixed_text::View(record.data[n].line));
}
std::string NameOf(const prf& record) {
  return std::string(fixed_text::View(record.player_name));
}

TEST_F(EditorTest, NewProfileIsSavedAndJoinsTheTable) {
  WriteGame({});
  StartAndEnter();
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(EditorOpen()) << Dump();
  // The game name is written over the art in the name bar's colours.
  EXPECT_EQ(TextAt(Screen(), 0, 26, 12), kPilot);
  EXPECT_EQ(Screen().At(0, 26).attr, Attr(14, 5));
  EXPECT_TRUE(CursorAt(2, 22));
  // "x" opens the line and is used up; Enter stores "Hello".
  ASSERT_TRUE(door_.Send("xHello\r"));
  EXPECT_TRUE(CursorAt(3, 22)) << Dump();
  ASSERT_TRUE(door_.Send("Q"));
  ASSERT_TRUE(Saved()) << Dump();
  // The sample is shown: the new profile was not counted yet.
  EXPECT_EQ(NameBar(), "Default Dude");
  const std::vector<prf> saved = StoredProfiles();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(NameOf(saved[0]), kPilot);
  EXPECT_EQ(LineOf(saved[0], 0), "Hello");
  EXPECT_EQ(LineOf(saved[0], 1), "");
  // The table grew by one: index 1 is now the sample's slot.
  ASSERT_TRUE(door_.Send(kArrows.right));
  Settle();
  EXPECT_EQ(NameBar(), "Default Dude");
  ASSERT_TRUE(door_.Send(kArrows.right));
  ASSERT_TRUE(WaitForName(kPilot)) << Dump();
  EXPECT_EQ(Line(0), "Hello");
}

TEST_F(EditorTest, ExistingProfileIsRewrittenInPlace) {
  const prf other = MakeProfile("Zed Other", {"z0", "z1"});
  WriteGame({other, MakeProfile(kPilot, {"first", "second", "third"})});
  StartAndEnter();
  ASSERT_TRUE(door_.Send("c"));
  ASSERT_TRUE(EditorOpen()) << Dump();
  EXPECT_EQ(Line(0), "first");
  // Two lines down, retype the third line.
  ASSERT_TRUE(door_.Send(std::string(kControls.right) + kArrows.right +
                         "!New third\rQ"));
  ASSERT_TRUE(Saved()) << Dump();
  EXPECT_EQ(NameBar(), "Zed Other");  // profile 0 is shown on leaving
  const std::vector<prf> saved = StoredProfiles();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], other);
  EXPECT_EQ(NameOf(saved[1]), kPilot);
  EXPECT_EQ(LineOf(saved[1], 0), "first");
  EXPECT_EQ(LineOf(saved[1], 1), "second");
  EXPECT_EQ(LineOf(saved[1], 2), "New third");
}

TEST_F(EditorTest, EveryProfileMatchingApartFromCaseIsEdited) {
  WriteGame({MakeProfile("CAPTAIN NOVA", {"one"}), MakeProfile("Zed", {"z"}),
             MakeProfile("captain nova", {"two"})});
  StartAndEnter();
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(EditorOpen());
  ASSERT_TRUE(WaitForScreen([&] { return Line(0) == "one"; })) << Dump();
  ASSERT_TRUE(door_.Send("xFirst\rQ"));
  // The second match is painted and edited after the first one's save.
  ASSERT_TRUE(WaitForScreen([&] { return Line(0) == "two"; })) << Dump();
  EXPECT_TRUE(EditorOpen());
  ASSERT_TRUE(door_.Send("xSecond\rq"));
  ASSERT_TRUE(Saved());
  const std::vector<prf> saved = StoredProfiles();
  ASSERT_EQ(saved.size(), 3u);
  // Stored names keep their own case; only the lines changed.
  EXPECT_EQ(NameOf(saved[0]), "CAPTAIN NOVA");
  EXPECT_EQ(LineOf(saved[0], 0), "First");
  EXPECT_EQ(LineOf(saved[1], 0), "z");
  EXPECT_EQ(NameOf(saved[2]), "captain nova");
  EXPECT_EQ(LineOf(saved[2], 0), "Second");
}

TEST_F(EditorTest, LineInputLimitsAndTheLineCursorRing) {
  WriteGame({});
  StartAndEnter();
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(EditorOpen());
  // Left on row 2 goes to row 17, Right on row 17 back to row 2.
  ASSERT_TRUE(door_.Send(kArrows.left));
  EXPECT_TRUE(CursorAt(17, 22));
  ASSERT_TRUE(door_.Send(kArrows.right));
  EXPECT_TRUE(CursorAt(2, 22));
  ASSERT_TRUE(door_.Send(kControls.left));
  EXPECT_TRUE(CursorAt(17, 22));
  // Row 17: 60 characters typed, 47 kept; then the cursor wraps to row 2.
  ASSERT_TRUE(door_.Send("x" + std::string(60, 'a') + "\r"));
  EXPECT_TRUE(CursorAt(2, 22)) << Dump();
  EXPECT_EQ(Line(15), std::string(47, 'a'));
  // Row 2: Backspace on the empty input does nothing; DEL is Backspace too,
  // as today's terminals send it; cursor keys inside the line are dropped
  // whole, whatever form the terminal sends them in.
  ASSERT_TRUE(door_.Send("x\bab\bc\x7f" "d\x1b[D\x1b[1;5C\x1bOCe\r"));
  EXPECT_TRUE(CursorAt(3, 22)) << Dump();
  // Enter at once leaves row 3 empty.
  ASSERT_TRUE(door_.Send("\r\rQ"));
  ASSERT_TRUE(Saved()) << Dump();
  const std::vector<prf> saved = StoredProfiles();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(LineOf(saved[0], 15), std::string(47, 'a'));
  EXPECT_EQ(LineOf(saved[0], 0), "ade");
  EXPECT_EQ(LineOf(saved[0], 1), "");
  EXPECT_EQ(std::string(saved[0].data[16].line, 48), std::string(48, '\0'));
}

// Lines typed ahead of the door: each line's first key opens it and is used
// up, and prline.ans, sent after every stored line, must take none of the
// waiting keys as its stop ("s") or pause ("p") key.
TEST_F(EditorTest, TypeAheadIsNotTakenForScreenFileStopKeys) {
  WriteGame({});
  StartAndEnter();
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(EditorOpen());
  ASSERT_TRUE(door_.Send("xfirst\rpizza\rsalad\rtoast\rQ"));
  ASSERT_TRUE(Saved()) << Dump();
  const std::vector<prf> saved = StoredProfiles();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(LineOf(saved[0], 0), "first");
  EXPECT_EQ(LineOf(saved[0], 1), "izza");
  EXPECT_EQ(LineOf(saved[0], 2), "alad");
  EXPECT_EQ(LineOf(saved[0], 3), "oast");
}

// The splash, from its first screen clear to the one before the title.
std::string SplashBytes(const std::string& out) {
  const std::size_t first = out.find('\f');
  const std::size_t second = out.find('\f', first + 1);
  if (first == std::string::npos || second == std::string::npos) return "";
  return out.substr(first, second - first);
}

int CountBlocks(const std::string& bytes) {
  int blocks = 0;
  for (unsigned char b : bytes) {
    if (b == 0xB0 || b == 0xB1 || b == 0xB2 || b == 0xDD || b == 0xDE) {
      ++blocks;
    }
  }
  return blocks;
}

TEST_F(ProfileScreensTest, SplashDrawsTableBlocksInItsField) {
  WriteGame({});
  Start();
  ASSERT_TRUE(door_.WaitFor(
      [&] { return CountBlocks(door_.output()) > 600; }, 10000))
      << door_.output().size();
  ASSERT_TRUE(door_.Send(" "));
  ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000));
  const std::string splash = SplashBytes(door_.output());
  ASSERT_GT(CountBlocks(splash), 500);
  test_support::VtermScreen blocks;
  blocks.Feed(splash);
  int drawn = 0;
  bool solid = false;
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      const kit::Cell cell = blocks.At(row, col);
      if (cell == kit::Cell{' ', 0x07}) continue;
      ++drawn;
      EXPECT_TRUE(row < 20 && col < 60) << row << "," << col;
      EXPECT_NE(std::string("\xB0\xB1\xB2\xDD\xDE").find(char(cell.ch)),
                std::string::npos)
          << int(cell.ch);
      const int fg = cell.attr & 0x0F, bg = cell.attr >> 4;
      EXPECT_TRUE(fg >= 1 && fg <= 5) << fg;
      EXPECT_TRUE(bg == 1 || bg == 2 || bg == 3 || bg == 5 || bg == 7) << bg;
      solid = solid || fg == bg;
    }
  }
  EXPECT_GT(drawn, 300);  // most of the 1,200 cells after 500+ blocks
  EXPECT_TRUE(solid) << "no block in one solid colour";
}

// Keys waiting before the door started (the Enter that ended a BBS's menu
// prompt) answer the BBS: the splash stays until the caller's own key.
// (Type-ahead once the door is up ends it after one block: splash_test.)
TEST_F(ProfileScreensTest, KeysFromBeforeTheDoorStartedAreDropped) {
  for (const char* typed : {"\r", "x\r\n", " "}) {
    test_support::DoorProcess door;
    ASSERT_TRUE(door.CopyScreenFiles());
    ASSERT_TRUE(door.WriteFile(
        "player.lst", test_support::PlayerRecord(kPilot, kBbsName, 1)));
    test_support::DoorOptions options;
    options.args = {"-USERNAME", "Bob", "Walker", "-B", "38400", "-P", "1"};
    options.typed_before_start = typed;
    ASSERT_TRUE(door.Start(options)) << door.error();
    ASSERT_TRUE(door.WaitFor([&] { return CountBlocks(door.output()) > 20; },
                             5000))
        << "the splash ended at once";
    door.ReadFor(300);
    EXPECT_EQ(door.output().find("press any key to enter"), std::string::npos);
    ASSERT_TRUE(door.Send(" "));
    EXPECT_TRUE(door.ReadUntil("press any key to enter", 5000));
    door.Send(" q");
  }
}

// An arrow key pressed during the splash: ESC ends the splash, "[" ends the
// title screen's wait, and "C" reaches the profile screen as a character,
// which opens the editor. (The title screen and the profile screen, typed
// past, need not reach the caller whole: the editor is what the caller
// gets.)
TEST_F(ProfileScreensTest, ArrowDuringSplashReachesTheProfileScreenAsText) {
  WriteGame({});
  Start();
  ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }));
  ASSERT_TRUE(door_.Send(kArrows.right));
  ASSERT_TRUE(WaitForScreen([&] {
    return test_support::RowText(Screen(), 17).rfind(" EDIT ", 0) == 0;
  })) << Dump();
}

// At the console the door draws as fast as the console takes it: what the
// splash drew meanwhile is not owed to the title screen, which shows as
// soon as the key is pressed.
TEST_F(ProfileScreensTest, LocalSplashEndsOnTheKeyWithTheTitleShown) {
  WriteGame({});
  test_support::DoorOptions options;
  options.link = test_support::CallerLink::kConsole;
  options.args = {"-L", "-USERNAME", "Bob", "Walker"};
  ASSERT_TRUE(door_.Start(options)) << door_.error();
  ASSERT_TRUE(door_.ConsoleShows("\u2592", 5000)) << "no splash";
  door_.ReadFor(2000);  // two seconds of splash
  ASSERT_TRUE(door_.Send(" "));
  EXPECT_TRUE(door_.ConsoleShows("press any key to enter", 2000));
}

}  // namespace

// A BBS that sends every LF on as CR LF (ENiGMA½ on stdio, a tty with
// output processing) must not change what the caller sees: the profile
// screen, a flip, the editor and typing in it.
TEST_F(ProfileScreensTest, SameScreensWhenLineFeedsArriveAsCrLf) {
  WriteGame({MakeProfile("Vela Morrow", {"Trader by day.", "", "Pilot."}),
             MakeProfile("Ixander", {"Short.", "A longer second line here."})});
  StartAndEnter();
  auto differences = [&] {
    test_support::VtermScreen plain;
    test_support::VtermScreen converted;
    std::string crlf;
    for (char c : door_.output()) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    plain.Feed(door_.output());
    converted.Feed(crlf);
    std::string found;
    for (int r = 0; r < kit::kScreenRows; ++r) {
      for (int c = 0; c < kit::kScreenCols; ++c) {
        if (plain.At(r, c) == converted.At(r, c)) continue;
        found += "row " + std::to_string(r) + " col " + std::to_string(c) +
                 "\n  plain: " + test_support::RowText(plain, r) +
                 "\n  CR LF: " + test_support::RowText(converted, r) + "\n";
        break;
      }
    }
    if (plain.cursor_row() != converted.cursor_row() ||
        plain.cursor_col() != converted.cursor_col()) {
      found += "cursor\n";
    }
    return found;
  };
  EXPECT_EQ(differences(), "") << "profile screen";
  const std::string kRight = "\x1b[C";
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(door_.Send(kRight));
    Settle();
    EXPECT_EQ(differences(), "") << "flip " << k;
  }
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(door_.ReadUntil("EDIT", 5000));
  Settle();
  EXPECT_EQ(differences(), "") << "editor";
  ASSERT_TRUE(door_.Send("Typed a line\rand another\r"));
  Settle();
  EXPECT_EQ(differences(), "") << "typing";
}
