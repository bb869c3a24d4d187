// The caller's way through the door, end to end: the door runs as its own
// process on a socket and the caller's screen is decoded by libvterm.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::LockHolder;
using test_support::ParseProfiles;
using test_support::ProfileBytes;
using test_support::RowText;
using test_support::TextAt;

constexpr const char* kFarewell = "Take care!  We'll see you soon....";
constexpr const char* kPrompt = "Press [ENTER] to continue.";
// The prompt's last piece, after its colour changes.
constexpr const char* kPromptEnd = " to continue.\n\r";
constexpr std::uint8_t kCyan = 3;

class DoorE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(door_.CopyScreenFiles());
    std::string roster = test_support::PlayerRecord("Someone Else", "Eve Doe");
    roster += test_support::PlayerRecord("Captain Nova", "Bob Walker", 1);
    ASSERT_TRUE(door_.WriteFile("player.lst", roster));
    ASSERT_TRUE(door_.WriteFile("profile.lst", ""));
  }

  void Start(const std::string& first, const std::string& last,
             std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"-USERNAME", first, last, "-B", "38400",
                                     "-P", "1", "-TIMELEFT", "30"};
    args.insert(args.end(), more.begin(), more.end());
    ASSERT_TRUE(door_.Start(args)) << door_.error();
  }

  const test_support::VtermScreen& Screen() { return door_.caller_screen(); }
  // The row (0-based) whose text is `text`, or -1.
  int RowShowing(const std::string& text) {
    for (int r = 0; r < kit::kScreenRows; ++r) {
      if (RowText(Screen(), r) == text) return r;
    }
    return -1;
  }
  void Settle() {
    for (int k = 0; k < 40 && !door_.ReadFor(150).empty(); ++k) {
    }
    Screen();
  }
  std::string Why() {
    return "\nscreen:\n" + test_support::DumpScreen(Screen()) +
           "stderr: " + door_.StderrLog();
  }

  // Through the splash and the title screen to the sample profile.
  void EnterProfileScreen() {
    ASSERT_TRUE(door_.WaitFor([&] { return door_.output().size() > 200; }))
        << "no splash" << Why();
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.ReadUntil("press any key to enter", 5000))
        << "no title screen" << Why();
    ASSERT_TRUE(door_.Send(" "));
    ASSERT_TRUE(door_.WaitFor([&] {
      return TextAt(Screen(), 0, 26, 12) == "Default Dude";
    })) << Why();
  }

  void ExpectExit0() {
    const test_support::ExitResult result = door_.WaitExit(5000);
    EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result) << Why();
  }

  test_support::DoorProcess door_;
};

struct Refusal {
  const char* what;
  bool avatar;  // AVATAR on, ANSI off, from a custom drop file
};

void PrintTo(const Refusal& refusal, std::ostream* os) { *os << refusal.what; }

class RefusalTest : public DoorE2eTest,
                    public testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, CallerWithoutAnsiIsTurnedAway) {
  // The game holds the roster: a door that read it would stall 10 s here.
  LockHolder game(door_.PathOf("player.lst"), "exclusive", 4000);
  ASSERT_TRUE(game.held());
  if (GetParam().avatar) {
    ASSERT_TRUE(door_.WriteFile(
        "door.cfg",
        "CustomFileName caller.txt\n"
        "CustomFileLine ComPort\nCustomFileLine ModemBPS\n"
        "CustomFileLine UserFirstName\nCustomFileLine UserLastName\n"
        "CustomFileLine MinutesLeft\nCustomFileLine ANSI\n"
        "CustomFileLine AVATAR\n"));
    ASSERT_TRUE(door_.WriteFile("bbs/CALLER.TXT",
                                "1\r\n38400\r\nBob\r\nWalker\r\n25\r\nno\r\n"
                                "yes\r\n"));
    test_support::DoorOptions options;
    options.args = {"-D", "bbs"};
    ASSERT_TRUE(door_.Start(options)) << door_.error();
  } else {
    Start("Bob", "Walker", {"-G", "0"});
  }
  if (GetParam().avatar) {
    // The frame paints the prompt in whatever order is cheapest: wait for
    // the screen, not for its bytes.
    ASSERT_TRUE(door_.WaitFor([&] {
      kit::ScreenModel shown;
      shown.SetAvatar(true);
      shown.Feed(door_.output());
      return test_support::RowText(shown, 4).find(" to continue.") !=
                 std::string::npos &&
             shown.cursor_row() == 5 && shown.cursor_col() == 0;
    }, 3000)) << door_.output();
  } else {
    ASSERT_TRUE(door_.ReadUntil(kPromptEnd, 3000)) << door_.output();
  }
  const std::string& out = door_.output();
  if (GetParam().avatar) {
    // Past the clear, an AVATAR caller's text is placed, not streamed.
    kit::ScreenModel screen;
    screen.SetAvatar(true);
    screen.Feed(out);
    EXPECT_EQ(test_support::RowText(screen, 1),
              "Sorry, this is an ANSI intensive IGM.  You _must_ have");
    EXPECT_EQ(test_support::RowText(screen, 2), "ANSI enabled to use this.");
  } else {
    EXPECT_NE(out.find("Sorry, this is an ANSI intensive IGM.  You _must_ have"
                       "\n\rANSI enabled to use this.\n\r\n\r"),
              std::string::npos)
        << out;
    // No graphics: the colour markup sends nothing.
    EXPECT_NE(out.find(std::string(kPrompt) + "\n\r"), std::string::npos);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
  }
  // Only CR or LF ends the pause.
  ASSERT_TRUE(door_.Send("y \x1b"));
  door_.ReadFor(400);
  EXPECT_TRUE(door_.running());
  ASSERT_TRUE(door_.Send("\r"));
  ExpectExit0();
  EXPECT_EQ(door_.output().find(kFarewell), std::string::npos);
  EXPECT_NE(door_.ReadFile("ZBX.LOG").find("Exiting door with errorlevel 0"),
            std::string::npos)
      << door_.ReadFile("ZBX.LOG");
}

INSTANTIATE_TEST_SUITE_P(Callers, RefusalTest,
                         testing::Values(Refusal{"plain", false},
                                         Refusal{"avatar", true}),
                         [](const auto& info) {
                           return std::string(info.param.what);
                         });

TEST_F(DoorE2eTest, UnknownCallerIsToldAndPaused) {
  // The profile screens would create a missing store; they must not run.
  ASSERT_TRUE(std::filesystem::remove(door_.PathOf("profile.lst")));
  Start("Nobody", "Known");
  ASSERT_TRUE(door_.ReadUntil(kPromptEnd, 5000)) << Why();
  Settle();
  const int row = RowShowing("Player not found!Name Error.");
  ASSERT_GE(row, 0) << Why();
  EXPECT_EQ(RowText(Screen(), row + 2), kPrompt) << Why();
  ASSERT_TRUE(door_.Send("y\x1b[C"));
  door_.ReadFor(400);
  EXPECT_EQ(door_.output().find(kFarewell), std::string::npos);
  ASSERT_TRUE(door_.Send("\n"));  // LF counts as Enter
  ASSERT_TRUE(door_.ReadUntil(kFarewell)) << Why();
  Settle();
  EXPECT_EQ(TextAt(Screen(), row + 3, 0, 34), kFarewell) << Why();
  for (int col = 0; col < 34; ++col) {
    EXPECT_EQ(Screen().At(row + 3, col).attr, kCyan) << col;
  }
  ExpectExit0();
  EXPECT_FALSE(door_.Exists("profile.lst"));
}

TEST_F(DoorE2eTest, FoundCallerLeavesThroughTheProfileScreens) {
  Start("bob", "walker");
  EnterProfileScreen();
  Settle();
  const int row = Screen().cursor_row();
  const int col = Screen().cursor_col();
  const std::string sample_line = TextAt(Screen(), 1, 22, 48);
  ASSERT_TRUE(door_.Send("q"));
  ASSERT_TRUE(door_.ReadUntil(kFarewell)) << Why();
  Settle();
  // Where the cursor stood, in cyan, and nothing cleared.
  EXPECT_EQ(TextAt(Screen(), row, col, 34), kFarewell) << Why();
  EXPECT_EQ(Screen().At(row, col).attr, kCyan);
  EXPECT_EQ(TextAt(Screen(), 1, 22, 48), sample_line);
  ExpectExit0();
  const std::string log = door_.ReadFile("ZBX.LOG");
  EXPECT_NE(log.find("Exiting door"), std::string::npos) << log;
  EXPECT_EQ(log.find("errorlevel"), std::string::npos) << log;
}

TEST_F(DoorE2eTest, BusySaveIsReportedAndTheEditKeptForTheNextSave) {
  Start("Bob", "Walker");
  EnterProfileScreen();
  {
    // Another node holds the store past the save's 10-second wait.
    LockHolder node(door_.PathOf("profile.lst"), "exclusive", 13000);
    ASSERT_TRUE(node.held());
    ASSERT_TRUE(door_.Send("C"));
    ASSERT_TRUE(door_.ReadUntil("EDIT", 5000)) << Why();
    ASSERT_TRUE(door_.Send("xHello\rQ"));
    ASSERT_TRUE(door_.ReadUntil(
        "The profile file is busy; your profile could not be saved now.",
        15000))
        << Why();
    ASSERT_TRUE(door_.ReadUntil(kPromptEnd)) << Why();
    EXPECT_EQ(door_.ReadFile("profile.lst"), "");
    ASSERT_TRUE(door_.Send("\r"));
    // The frame is drawn again, and nothing claims the profile was stored.
    ASSERT_TRUE(door_.ReadUntil("Captain Nova", 5000)) << Why();
    EXPECT_EQ(door_.Unread().find("Your profile is stored."),
              std::string::npos);
  }
  // The edit stayed in the table: the caller's profile now exists there and
  // the next visit to the editor saves it.
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(door_.ReadUntil("EDIT", 5000)) << Why();
  ASSERT_TRUE(door_.Send("Q"));
  ASSERT_TRUE(door_.WaitFor(
      [&] { return ParseProfiles(door_.ReadFile("profile.lst")).size() == 1; },
      5000))
      << Why();
  const prf saved = ParseProfiles(door_.ReadFile("profile.lst"))[0];
  EXPECT_EQ(fixed_text::View(saved.player_name), "Captain Nova");
  EXPECT_EQ(fixed_text::View(saved.data[0].line), "Hello");
  ASSERT_TRUE(door_.Send("q"));
  ExpectExit0();
}

// A client that sends Enter as CR LF or CR NUL, over standard input and
// output as pipes or as a terminal: the LF or NUL must not open the next
// line, nor the "q" meant to leave be typed into one.
TEST(EnterE2eTest, CrLfAndCrNulStoreWhatWasTyped) {
  const struct {
    const char* name;
    test_support::CallerLink link;
    std::string enter;
  } cases[] = {
      {"pipes, CR LF", test_support::CallerLink::kStdio, "\r\n"},
      {"pipes, CR NUL", test_support::CallerLink::kStdio,
       std::string("\r\0", 2)},
      {"terminal, CR LF", test_support::CallerLink::kConsole, "\r\n"},
      {"terminal, CR NUL", test_support::CallerLink::kConsole,
       std::string("\r\0", 2)},
  };
  for (const auto& c : cases) {
    test_support::DoorProcess door;
    for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                            "prline.ans", "prline2.ans"}) {
      ASSERT_TRUE(door.CopyAsset(art));
    }
    ASSERT_TRUE(door.WriteFile(
        "player.lst",
        test_support::PlayerRecord("Captain Nova", "Bob Walker")));
    ASSERT_TRUE(door.WriteFile("profile.lst",
                               ProfileBytes({test_support::MakeProfile(
                                   "Captain Nova", {"one", "two", "three"})})));
    test_support::DoorOptions options;
    options.link = c.link;
    options.args = {"-STDIO", "-B",        "38400", "-P",
                    "1",      "-USERNAME", "Bob",   "Walker"};
    ASSERT_TRUE(door.Start(options)) << c.name << door.error();
    ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > 200; }))
        << c.name;
    ASSERT_TRUE(door.Send(" "));
    ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000)) << c.name;
    ASSERT_TRUE(door.Send(" "));
    ASSERT_TRUE(door.ReadUntil("Default Dude", 5000)) << c.name;
    door.ReadFor(300);
    ASSERT_TRUE(door.Send("C"));
    ASSERT_TRUE(door.ReadUntil("EDIT", 5000)) << c.name;
    door.ReadFor(300);
    ASSERT_TRUE(door.Send("xNEW" + c.enter + "q"));
    EXPECT_TRUE(door.WaitFor([&] {
      return door.ReadFile("profile.lst").find("NEW") != std::string::npos;
    })) << c.name;
    door.ReadFor(300);
    ASSERT_TRUE(door.Send("q"));
    const test_support::ExitResult result = door.WaitExit(5000);
    EXPECT_TRUE(result.Exited(0)) << c.name << ": " << Describe(result);
    const std::vector<prf> stored = ParseProfiles(door.ReadFile("profile.lst"));
    ASSERT_EQ(stored.size(), 1u) << c.name;
    EXPECT_EQ(test_support::Describe(stored[0]), "Captain Nova|NEW|two|three")
        << c.name;
  }
}

// profile.lst written by another program, and a roster name from the host
// game, holding terminal commands: another caller who views them gets the
// text around them, never the commands.
TEST_F(DoorE2eTest, StoredControlBytesReachNoCaller) {
  const std::string nasty_name = "Evil\x1b[6n One";
  ASSERT_TRUE(door_.WriteFile(
      "profile.lst",
      ProfileBytes({test_support::MakeProfile(
          nasty_name, {"hi\x1b[6n there", "\x1b]0;owned\x07title",
                       "8-bit \x9b"
                       "c CSI",
                       "\x1b[c\x1b[2Jgone", "`cyan`kept"})})));
  Start("Bob", "Walker");
  EnterProfileScreen();
  Settle();
  const std::size_t before = door_.output().size();
  // The sample stands in the first slot and again after the last profile.
  ASSERT_TRUE(door_.Send("\x1b[C"));
  Settle();
  ASSERT_TRUE(door_.Send("\x1b[C"));
  ASSERT_TRUE(door_.WaitFor([&] {
    return TextAt(Screen(), 0, 26, 7) == "Evil[6n";
  })) << Why();
  Settle();
  const std::string shown = door_.output().substr(before);
  for (const std::string bad :
       {"\x1b[6n", "\x1b]0;", "\x9b", "\x1b[c", "\x07"}) {
    EXPECT_EQ(shown.find(bad), std::string::npos) << "sent: " << bad << Why();
  }
  EXPECT_EQ(TextAt(Screen(), 0, 26, 11), "Evil[6n One");
  EXPECT_EQ(TextAt(Screen(), 1, 22, 11), "hi[6n there");
  EXPECT_EQ(TextAt(Screen(), 2, 22, 16), "]0;ownedtitle   ");
  EXPECT_EQ(TextAt(Screen(), 3, 22, 12), "8-bit c CSI ");
  EXPECT_EQ(TextAt(Screen(), 4, 22, 12), "[c[2Jgone   ");
  EXPECT_EQ(TextAt(Screen(), 5, 22, 5), "kept ");
  EXPECT_EQ(Screen().At(5, 22).attr & 0x0F, kCyan);
  ASSERT_TRUE(door_.Send("q"));
  ExpectExit0();
}

// The first save of a new profile fails as busy, and another node appends a
// profile meanwhile: the next save merges the caller's profile in behind
// it. The editor must not meet the caller's profile again at its new
// place: one "Q" leaves it.
TEST_F(DoorE2eTest, SaveThatMovesTheProfileDoesNotReopenTheEditor) {
  Start("Bob", "Walker");
  EnterProfileScreen();
  {
    LockHolder node(door_.PathOf("profile.lst"), "exclusive", 13000);
    ASSERT_TRUE(node.held());
    ASSERT_TRUE(door_.Send("C"));
    ASSERT_TRUE(door_.ReadUntil("EDIT", 5000)) << Why();
    ASSERT_TRUE(door_.Send("xHello\rQ"));
    ASSERT_TRUE(door_.ReadUntil("could not be saved now.", 15000)) << Why();
    ASSERT_TRUE(door_.ReadUntil(kPromptEnd)) << Why();
    ASSERT_TRUE(door_.Send("\r"));
    ASSERT_TRUE(door_.ReadUntil("Captain Nova", 5000)) << Why();
  }
  ASSERT_TRUE(door_.WriteFile(
      "profile.lst",
      ProfileBytes({test_support::MakeProfile("Other Pilot", {"first"})})));
  ASSERT_TRUE(door_.Send("C"));
  ASSERT_TRUE(door_.ReadUntil("EDIT", 5000)) << Why();
  Settle();
  ASSERT_TRUE(door_.Send("Q"));
  ASSERT_TRUE(door_.WaitFor(
      [&] { return ParseProfiles(door_.ReadFile("profile.lst")).size() == 2; },
      5000))
      << Why();
  Settle();
  ASSERT_TRUE(door_.Send("q"));  // the browser's: back to the game
  ExpectExit0();
  const std::vector<prf> saved = ParseProfiles(door_.ReadFile("profile.lst"));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(test_support::Describe(saved[0]), "Other Pilot|first");
  EXPECT_EQ(test_support::Describe(saved[1]), "Captain Nova|Hello");
}

}  // namespace
