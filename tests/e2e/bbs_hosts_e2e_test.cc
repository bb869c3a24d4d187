// The door under the BBSes sysops run, each as it was measured: started the
// way that BBS starts it, with the drop file it wrote (tests/data/dropfiles/
// bbs/, byte for byte), its environment and terminal, and between door and
// caller what that BBS puts there:
// - ENiGMA½, io: stdio: a pty that starts cooked, lower-case door32.sys with
//   handle -1 and 546 minutes; every LF the door writes reaches the caller as
//   CR LF, and its CP437 as UTF-8 for a UTF-8 caller.
// - Synchronet, stdio: a pty already raw, TERM=pc3 and sbbs's variables, the
//   Enter that ended the menu prompt still waiting; CP437 as UTF-8.
// - Synchronet, socket: the DOOR32.SYS handle is a TCP loopback passthru that
//   shows the door's bytes as CP437 text (a telnet command the door sends is
//   glyphs on the caller's screen), with sbbs a daemon: the door has no
//   terminal at all and stdin on /dev/null.
// A caller walks in, browses, edits and leaves; at every step the caller's
// screen, cell by cell, is the one the same keys give on a plain telnet
// socket (the door as inetd starts it, seen through a telnet client).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bbs_links.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;
using test_support::VtermScreen;


constexpr char kRight[] = "\x1b[C";
constexpr char kLeft[] = "\x1b[D";
constexpr char kLine[] = "Docked at Kessel, hiring";

std::string Fixture(const std::string& name) {
  return test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                                 "/tests/data/dropfiles/bbs/" + name);
}

struct Host {
  const char* name;
  const char* fixture;    // the drop file the BBS wrote
  const char* drop_name;  // where, under the work directory
  std::vector<std::string> args;  // "{drop}": the drop file's directory
  CallerLink link;
  bool pty_raw;
  int handle_fd;
  std::vector<std::pair<std::string, std::string>> env;
  std::string typed_before_start;
  // The door's bytes as the BBS hands them to the caller.
  std::function<std::string(std::string_view)> to_caller;
  VtermScreen::Charset caller_charset;
  bool converts_lf;
  // The BBS's hang-up: a signal to the door, or 0 for the passthru closing.
  int hangup_signal;
};

void PrintTo(const Host& h, std::ostream* os) { *os << h.name; }

std::string Utf8Caller(std::string_view raw) {
  return test_support::Cp437ToUtf8(raw);
}
std::string EnigmaToCaller(std::string_view raw) {
  return test_support::Cp437ToUtf8(test_support::LfToCrLf(raw));
}
std::string AsText(std::string_view raw) { return std::string(raw); }

std::vector<std::pair<std::string, std::string>> SbbsEnvironment() {
  return {{"TERM", "pc3"},          {"SBBSNODE", "{drop}"},
          {"SBBSCTRL", "/sbbs/ctrl/"}, {"SBBSDATA", "/sbbs/data/"},
          {"SBBSEXEC", "/sbbs/exec/"}, {"SBBSNNUM", "1"},
          {"DSZLOG", "{drop}PROTOCOL.LOG"}, {"DAY", "02"},
          {"WEEKDAY", "Sat"},       {"MONTHNAME", "Jan"},
          {"MONTH", "01"},          {"YEAR", "2027"}};
}

std::vector<Host> Hosts() {
  return {
      {"ENiGMA, stdio", "enigma_door32.sys", "enigma/drop/node1/door32.sys",
       {"-STDIO", "-D", "{drop}door32.sys"}, CallerLink::kConsole, false, 3,
       {}, "", EnigmaToCaller, VtermScreen::Charset::kUtf8, true, SIGHUP},
      {"Synchronet, stdio", "synchronet_DOOR32.SYS.stdio",
       "sbbs/node1/DOOR32.SYS", {"-STDIO", "-D", "{drop}"},
       CallerLink::kConsole, true, 3, SbbsEnvironment(), "\r", Utf8Caller,
       VtermScreen::Charset::kUtf8, false, SIGHUP},
      {"Synchronet, socket, sbbs a daemon", "synchronet_DOOR32.SYS.socket",
       "sbbs/node1/DOOR32.SYS", {"-D", "{drop}"}, CallerLink::kSocket, false,
       14, SbbsEnvironment(), "\r", AsText, VtermScreen::Charset::kCp437,
       false, 0},
  };
}

std::string Expand(std::string text, const std::string& drop_dir) {
  const std::string key = "{drop}";
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + drop_dir.size())) {
    text.replace(at, key.size(), drop_dir);
  }
  return text;
}

// The game: the fixtures' callers (Lena Sokol; Kip Tanaka for node 2) and
// two stored profiles to browse.
void WriteGame(DoorProcess& door) {
  ASSERT_TRUE(door.CopyScreenFiles());
  ASSERT_TRUE(door.WriteFile(
      "player.lst", test_support::PlayerRecord("Vela Drift", "Lena Sokol") +
                        test_support::PlayerRecord("Rust Hawk", "Kip Tanaka")));
  ASSERT_TRUE(door.WriteFile(
      "profile.lst",
      test_support::ProfileBytes(
          {test_support::MakeProfile("Orin Vale", {"`bright cyan`Trader",
                                                   "Fair prices"}),
           test_support::MakeProfile("Sable Nine", {"`yellow`Bounty hunter",
                                                    std::string(47, '=')})})));
}

// Starts the door as `host` does, for the caller of `drop_text`.
bool StartUnder(const Host& host, DoorProcess& door,
                const std::string& drop_text, const std::string& drop_name) {
  const std::string drop_path = door.PathOf(drop_name);
  const std::string drop_dir = drop_path.substr(0, drop_path.rfind('/') + 1);
  if (!door.WriteFile(drop_name, drop_text)) return false;
  DoorOptions options;
  for (const std::string& a : host.args) {
    options.args.push_back(Expand(a, drop_dir));
  }
  for (const auto& [name, value] : host.env) {
    options.env.emplace_back(name, Expand(value, drop_dir));
  }
  options.link = host.link;
  options.pty_raw = host.pty_raw;
  options.pass_handle = false;
  options.handle_fd = host.handle_fd;
  options.typed_before_start = host.typed_before_start;
  options.tcp_loopback = host.link == CallerLink::kSocket;
  return door.Start(options);
}

// The same caller on a plain telnet socket: the door as inetd starts it.
bool StartOnTelnet(DoorProcess& door) {
  DoorOptions options;
  options.link = CallerLink::kSocket;
  options.handle_fd = 0;
  options.socket_on_stdio = true;
  options.args = {"-B", "38400", "-P", "1", "-TIMELEFT", "60", "-USERNAME",
                  "Lena", "Sokol"};
  return door.Start(options);
}

// Cell by cell, glyph and colour; the first few differences in *diff.
bool SameCells(const VtermScreen& want, const VtermScreen& got,
               std::string* diff) {
  int shown = 0;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      const kit::Cell a = want.At(r, c), b = got.At(r, c);
      if (a == b) continue;
      if (shown++ < 4) {
        *diff += "row " + std::to_string(r + 1) + " col " +
                 std::to_string(c + 1) + ": want " + std::to_string(a.ch) +
                 "/" + std::to_string(a.attr) + " got " +
                 std::to_string(b.ch) + "/" + std::to_string(b.attr) + "\n";
      }
    }
  }
  return shown == 0;
}

VtermScreen::Charset Cp437() { return VtermScreen::Charset::kCp437; }

// Waits until the door's bytes, on a CP437 terminal, show `text` on some
// row: the encoder sends only the cells that change, so a name may never
// be one run of bytes.
bool Shows(DoorProcess& door, const char* text) {
  return door.WaitFor([&] {
    const VtermScreen& screen = door.caller_screen();
    for (int r = 0; r < kit::kScreenRows; ++r) {
      if (test_support::RowText(screen, r).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }, 5000);
}

struct Step {
  const char* name;
  std::string keys;
  const char* until;  // shows up in the door's bytes, or nullptr
};

const std::vector<Step>& Walk() {
  static const std::vector<Step> steps = {
      {"splash", "", nullptr},
      {"title screen", " ", "press any key to enter"},
      {"profile screen", " ", "Default Dude"},
      {"a profile", kRight, "Sable Nine"},
      {"another profile", kLeft, "Orin Vale"},
      {"editor", "C", nullptr},
      {"a line typed", std::string("x") + kLine, kLine},
      {"saved", "\rq", nullptr},
      {"farewell", "q", "Take care!"},
  };
  return steps;
}

class BbsHostTest : public testing::TestWithParam<Host> {};

// Log in, splash, title, two profiles, the editor, a line, the save, the
// farewell: the caller's screen at each step, under the BBS and on a telnet
// socket, cell for cell.
TEST_P(BbsHostTest, CallerSeesWhatATelnetCallerSees) {
  const Host& host = GetParam();
  DoorProcess door, telnet;
  WriteGame(door);
  WriteGame(telnet);
  ASSERT_TRUE(StartUnder(host, door, Fixture(host.fixture), host.drop_name))
      << door.error();
  ASSERT_TRUE(StartOnTelnet(telnet)) << telnet.error();
  for (const Step& step : Walk()) {
    SCOPED_TRACE(step.name);
    if (step.keys.empty()) {
      ASSERT_TRUE(door.WaitForSplash()) << door.StderrLog();
      ASSERT_TRUE(telnet.WaitForSplash());
    } else {
      ASSERT_TRUE(door.Send(step.keys));
      ASSERT_TRUE(telnet.Send(step.keys));
    }
    if (step.until != nullptr) {
      ASSERT_TRUE(Shows(door, step.until))
          << test_support::DumpScreen(door.caller_screen());
      ASSERT_TRUE(Shows(telnet, step.until));
    }
    if (std::string(step.name) == "saved") {
      ASSERT_TRUE(door.WaitFor([&] {
        return door.ReadFile("profile.lst").find(kLine) != std::string::npos;
      }));
      ASSERT_TRUE(telnet.WaitFor([&] {
        return telnet.ReadFile("profile.lst").find(kLine) != std::string::npos;
      }));
    }
    if (step.keys.empty()) {  // the splash draws until a key
      door.ReadFor(300);
      telnet.ReadFor(300);
    } else {
      door.WaitQuiet(300);
      telnet.WaitQuiet(300);
    }
    const std::string raw = door.output();
    // No telnet command and no doubled 0xFF reaches a BBS's caller: the
    // caller's client never spoke telnet to the door.
    for (const char* telnet : {"\xff\xfb", "\xff\xfc", "\xff\xfd",
                               "\xff\xfe", "\xff\xff"}) {
      EXPECT_EQ(raw.find(telnet), std::string::npos);
    }

    VtermScreen meant(Cp437());  // the door's bytes, nothing in between
    meant.Feed(raw);
    VtermScreen shown(host.caller_charset);
    shown.Feed(host.to_caller(raw));
    std::string diff;
    EXPECT_TRUE(SameCells(meant, shown, &diff))
        << diff << test_support::DumpScreen(shown);
    // The splash is random: its blocks differ from run to run.
    if (std::string(step.name) == "splash") continue;
    VtermScreen on_telnet(Cp437());
    on_telnet.Feed(test_support::TelnetClientView(telnet.output()));
    diff.clear();
    EXPECT_TRUE(SameCells(on_telnet, meant, &diff))
        << diff << test_support::DumpScreen(meant);
  }
  EXPECT_TRUE(door.WaitExit().Exited(0)) << door.StderrLog();
  EXPECT_TRUE(telnet.WaitExit().Exited(0));
  // A BBS's terminal carries no console: nothing but the caller's screen.
  EXPECT_EQ(door.output().find("\x1b[?1049h"), std::string::npos);
}

// Two callers on two nodes at once, each editing: both saves are kept.
TEST_P(BbsHostTest, TwoNodesAtOnceKeepBothSaves) {
  const Host& host = GetParam();
  DoorProcess one, two;
  WriteGame(one);
  // The second node's drop file: the fixture with node 2's caller, and node
  // 2 on its last line (DOOR32.SYS line 11).
  std::string second = Fixture(host.fixture);
  for (std::size_t at = second.find("Lena Sokol"); at != std::string::npos;
       at = second.find("Lena Sokol", at)) {
    second.replace(at, 10, "Kip Tanaka");
  }
  const std::size_t last = second.find_last_of('1');
  ASSERT_NE(last, std::string::npos);
  second[last] = '2';
  std::string node2 = host.drop_name;
  node2.replace(node2.find("node1"), 5, "node2");
  // Both nodes share one door directory: the second runs in the first's.
  ASSERT_TRUE(StartUnder(host, one, Fixture(host.fixture), host.drop_name))
      << one.error();
  ASSERT_TRUE(one.WaitForSplash());
  // The second door's work directory is its own; point it at the first's
  // files through DoorDir.
  ASSERT_TRUE(two.WriteFile("door.cfg", "DoorDir " + one.work_dir() + "\r\n"));
  ASSERT_TRUE(StartUnder(host, two, second, node2)) << two.error();
  ASSERT_TRUE(two.WaitForSplash());
  for (DoorProcess* door : {&one, &two}) {
    ASSERT_TRUE(door->Send(" "));
    ASSERT_TRUE(door->ReadUntil("press any key to enter", 5000));
    ASSERT_TRUE(door->Send(" "));
    ASSERT_TRUE(door->ReadUntil("Default Dude", 5000));
    ASSERT_TRUE(door->Send("C"));
    door->WaitQuiet(200);
  }
  ASSERT_TRUE(one.Send("xfrom node one\r"));
  ASSERT_TRUE(two.Send("xfrom node two\r"));
  one.WaitQuiet(200);
  two.WaitQuiet(200);
  ASSERT_TRUE(one.Send("q"));
  ASSERT_TRUE(two.Send("q"));
  const std::string store = one.PathOf("profile.lst");
  // Both doors' output is read meanwhile: a door whose caller reads
  // nothing stops at a full channel.
  bool both = false;
  for (int i = 0; i < 100 && !both; ++i) {
    one.ReadFor(25);
    two.ReadFor(25);
    const std::string bytes = test_support::ReadBytes(store);
    both = bytes.find("from node one") != std::string::npos &&
           bytes.find("from node two") != std::string::npos;
  }
  ASSERT_TRUE(both) << test_support::DumpScreen(one.caller_screen())
                    << test_support::DumpScreen(two.caller_screen());
  one.WaitQuiet(200);
  two.WaitQuiet(200);
  ASSERT_TRUE(one.Send("q"));
  ASSERT_TRUE(two.Send("q"));
  EXPECT_TRUE(one.WaitExit().Exited(0));
  EXPECT_TRUE(two.WaitExit().Exited(0));
  std::vector<std::string> seen;
  for (const prf& p :
       test_support::ParseProfiles(test_support::ReadBytes(store))) {
    seen.push_back(test_support::Describe(p));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Orin Vale|`bright cyan`Trader|Fair prices",
                      "Rust Hawk|from node two",
                      "Sable Nine|`yellow`Bounty hunter|" + std::string(47, '='),
                      "Vela Drift|from node one"}));
}

// The BBS hangs up while the caller is in the door (ENiGMA½ and Synchronet's
// stdio doors: SIGHUP; a socket door: the passthru closes). The door ends
// within a second, as a lost carrier (exit 1), and leaves no process.
TEST_P(BbsHostTest, HangUpEndsTheDoorAtOnce) {
  const Host& host = GetParam();
  DoorProcess door;
  WriteGame(door);
  ASSERT_TRUE(StartUnder(host, door, Fixture(host.fixture), host.drop_name))
      << door.error();
  ASSERT_TRUE(door.WaitForSplash());
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000));
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  const pid_t group = door.pid();
  const auto start = std::chrono::steady_clock::now();
  if (host.hangup_signal != 0) {
    ASSERT_EQ(::kill(door.pid(), host.hangup_signal), 0);
  } else {
    door.CloseCallerSide();
  }
  const test_support::ExitResult result = door.WaitExit(3000);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(result.Exited(1)) << test_support::Describe(result);
  EXPECT_LT(took, std::chrono::seconds(1));
  errno = 0;
  EXPECT_EQ(::kill(-group, 0), -1) << "a process of the door is left";
  EXPECT_EQ(errno, ESRCH);
  EXPECT_NE(door.ReadFile("ZBX.LOG").find("Carrier lost"), std::string::npos)
      << door.ReadFile("ZBX.LOG");
}

INSTANTIATE_TEST_SUITE_P(
    Bbses, BbsHostTest, testing::ValuesIn(Hosts()),
    [](const testing::TestParamInfo<Host>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

}  // namespace
