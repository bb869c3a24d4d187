// The door started the way each BBS of docs/bbs-recipes.md starts it: the
// hand-off (socket, pipes, a pty that is also the controlling terminal,
// inetd's socket on stdin/stdout), the drop file with the name, letter case,
// line ends and contents that BBS writes, in its node directory, and the
// door's own directory as the working directory. A found caller walks in
// and out, and the drop file is left (or written back) where the BBS reads
// it.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "settings/dropfile/drop_text.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;

// One drop-file line per entry, joined with the BBS's line end.
std::string Lines(const std::vector<std::string>& lines, const char* eol) {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

std::string Door32(const std::string& type, const std::string& handle,
                   const std::string& bbs_id, const std::string& minutes,
                   const char* eol) {
  return Lines({type, handle, "38400", bbs_id, "1", "James Coyle", "jcoyle",
                "50", minutes, "1", "1"},
               eol);
}

// DOOR.SYS, 52 lines, as a GAP-style writer leaves it.
std::string DoorSys52() {
  std::vector<std::string> l = {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y",
      "James Coyle", "Springfield, IL", "217-555-0142", "217-555-0142", "",
      "50", "12", "03/09/24", "2712", "45", "GR", "24", "N", "", "1",
      "01/01/99", "3", "Z", "0", "0", "0", "999999", "10/22/88",
      "/bbs/main", "/bbs/gen", "Sysop", "jcoyle", "00:05", "Y", "N", "Y",
      "7", "0", "03/01/24", "14:37", "07:30", "32768", "0", "0", "0",
      "Regular user", "0", "0"};
  return Lines(l, "\r\n");
}

// CHAIN.TXT as WWIV 5 writes it: 37 lines, gold "%10.2f", seconds left
// "%8ld.00", three N lines and the AR/DAR bits at the end.
std::string ChainWwiv5() {
  return Lines({"1",  "JCOYLE", "James Coyle", "", "40", "M", "   16097.00",
                "03/09/24", "80", "25", "50", "0", "0", "1", "1",
                "    2700.00", "/wwiv/gfiles/", "/wwiv/data/", "240309.log",
                "38400", "1", "Coyle's Abode", "Sysop", "83680", "554",
                "5050", "22", "42", "1", "8N1", "38400", "7400", "N", "N", "N",
                "0", "0"},
               "\r\n");
}

struct Recipe {
  const char* name;
  CallerLink link;
  std::string drop_name;  // under the work directory; "" for none
  std::function<std::string()> drop_text;
  // What the BBS (or inetd, sshd) runs, through /bin/sh: "{work}" is the
  // work directory, "{zbx}" the door. The door's files are in {work}/door.
  std::string command;
  // A wrapper script the recipe installs as {work}/door/zbx.sh, or "".
  std::string script;
  int handle_fd = 3;
  bool socket_on_stdio = false;
  bool utf8 = false;
  // What the BBS finds in the drop file afterwards.
  std::function<void(const std::string& before, const std::string& after)>
      check_drop;
};

std::string Expand(std::string text, const DoorProcess& door) {
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"{work}", door.work_dir()},
        {"{zbx}", ZBX_DOOR_BINARY}}) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

void Unchanged(const std::string& before, const std::string& after) {
  EXPECT_EQ(after, before);
}

// Minutes left on `minutes_line` and seconds left on `seconds_line` (0 for
// none) are rewritten in plain decimal: the 45 minutes the BBS gave, less at
// most one. Every other line is as it was.
std::function<void(const std::string&, const std::string&)> TimeWrittenBack(
    int minutes_line, int seconds_line) {
  return [=](const std::string& before, const std::string& after) {
    const kit::DropLines old_lines(before), new_lines(after);
    ASSERT_EQ(new_lines.count(), old_lines.count());
    for (int i = 1; i <= old_lines.count(); ++i) {
      if (i == minutes_line || i == seconds_line) continue;
      EXPECT_EQ(new_lines.Line(i), old_lines.Line(i)) << "line " << i;
    }
    if (minutes_line > 0) {
      const std::string m(new_lines.Line(minutes_line));
      EXPECT_TRUE(m == "45" || m == "44") << m;
    }
    if (seconds_line > 0) {
      const std::string s(new_lines.Line(seconds_line));
      EXPECT_TRUE(s == "2700" || s == "2640") << s;
    }
  };
}

std::vector<Recipe> Recipes() {
  return {
      {"Synchronet, stdio", CallerLink::kStdio, "sbbs/node1/DOOR32.SYS",
       [] {
         return Door32("0", "-1", "Synchronet BBS for Linux  Version 3.22a",
                       "45", "\n");  // bare LF for a native door
       },
       "cd {work}/door && exec {zbx} -STDIO -D {work}/sbbs/node1/", "", 3,
       false, false, Unchanged},
      {"Synchronet, socket", CallerLink::kSocket, "sbbs/node1/DOOR32.SYS",
       [] {
         return Door32("2", "5", "Synchronet BBS for Linux  Version 3.22a",
                       "45", "\n");
       },
       "cd {work}/door && exec {zbx} -D {work}/sbbs/node1/", "", 5, false,
       false, Unchanged},
      {"Mystic", CallerLink::kSocket, "mystic/temp1/door32.sys",
       [] { return Door32("2", "7", "Mystic 1.12 A48", "45", "\r\n"); },
       "cd {work}/door && exec {zbx} -D {work}/mystic/temp1/", "", 7, false,
       false, Unchanged},
      {"ENiGMA, stdio on a pty", CallerLink::kConsole,
       "enigma/drop/node1/door32.sys",
       [] { return Door32("2", "-1", "Coyle's Abode", "546", "\r\n"); },
       "cd {work}/door && exec {zbx} -STDIO -D "
       "{work}/enigma/drop/node1/door32.sys",
       "", 3, false, false, Unchanged},
      {"WWIV, stdio", CallerLink::kStdio, "wwiv/e/1/temp/chain.txt",
       ChainWwiv5,
       "cd {work}/door && exec {zbx} -STDIO -D {work}/wwiv/e/1/temp/chain.txt",
       "", 3, false, false, TimeWrittenBack(0, 16)},
      {"Magicka, socket", CallerLink::kSocket, "magicka/node1/door.sys",
       DoorSys52, "sh {work}/door/zbx.sh 1 4",
       "#!/bin/sh\n"
       "# Magicka runs this with the node number and the socket.\n"
       "cd {work}/door || exit 1\n"
       "exec {zbx} -D {work}/magicka/node$1/door.sys -HANDLE $2\n",
       4, false, false, TimeWrittenBack(19, 18)},
      {"inetd, xinetd, systemd Accept=yes", CallerLink::kSocket, "", nullptr,
       "sh {work}/door/zbx.sh",
       "#!/bin/sh\n"
       "cd {work}/door || exit 1\n"
       "exec {zbx} -HANDLE 0 -B 38400 -P 1 -TIMELEFT 45 -USERNAME James "
       "Coyle\n",
       0, true, false, nullptr},
      {"sshd ForceCommand, UTF-8", CallerLink::kConsole, "", nullptr,
       "sh {work}/door/zbx.sh",
       "#!/bin/sh\n"
       "cd {work}/door || exit 1\n"
       "exec {zbx} -STDIO -UTF8 -B 38400 -P 1 -TIMELEFT 45 -USERNAME James "
       "Coyle\n",
       3, false, true, nullptr},
  };
}

void PrintTo(const Recipe& r, std::ostream* os) { *os << r.name; }

class BbsRecipeTest : public testing::TestWithParam<Recipe> {};

TEST_P(BbsRecipeTest, CallerWalksInAndOut) {
  const Recipe& r = GetParam();
  DoorProcess door;
  for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                          "prline.ans", "prline2.ans"}) {
    ASSERT_TRUE(door.CopyAsset(art, std::string("door/") + art));
  }
  ASSERT_TRUE(door.WriteFile(
      "door/player.lst",
      test_support::PlayerRecord("Captain Nova", "James Coyle")));
  ASSERT_TRUE(door.WriteFile("door/profile.lst", ""));
  const std::string before = r.drop_text ? r.drop_text() : "";
  if (!r.drop_name.empty()) {
    ASSERT_TRUE(door.WriteFile(r.drop_name, before));
  }
  if (!r.script.empty()) {
    ASSERT_TRUE(door.WriteFile("door/zbx.sh", Expand(r.script, door)));
  }

  DoorOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", Expand(r.command, door)};
  options.link = r.link;
  options.pass_handle = false;
  options.handle_fd = r.handle_fd;
  options.socket_on_stdio = r.socket_on_stdio;
  ASSERT_TRUE(door.Start(options)) << door.error();

  ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > 200; }))
      << "no splash: " << door.StdoutLog() << door.StderrLog();
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000));
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000));
  door.ReadFor(300);
  test_support::VtermScreen screen(
      r.utf8 ? test_support::VtermScreen::Charset::kUtf8
             : test_support::VtermScreen::Charset::kCp437);
  screen.Feed(door.output());
  EXPECT_EQ(test_support::TextAt(screen, 0, 26, 12), "Default Dude")
      << test_support::DumpScreen(screen);
  EXPECT_EQ(door.output().find("Player not found!"), std::string::npos);
  // A terminal that is the caller's carries no console.
  EXPECT_EQ(door.output().find("\x1b[?1049h"), std::string::npos);
  ASSERT_TRUE(door.Send("q"));
  EXPECT_TRUE(door.ReadUntil("Take care!  We'll see you soon....", 5000));
  const test_support::ExitResult result = door.WaitExit();
  EXPECT_TRUE(result.Exited(0)) << test_support::Describe(result);
  if (r.check_drop) r.check_drop(before, door.ReadFile(r.drop_name));
  // The log is in the door's directory, where it was started.
  EXPECT_NE(door.ReadFile("door/ZBX.LOG").find("Exiting door"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Bbses, BbsRecipeTest, testing::ValuesIn(Recipes()),
    [](const testing::TestParamInfo<Recipe>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

}  // namespace
