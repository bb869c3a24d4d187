// The examples the package ships in /usr/share/doc/zbx/examples, run as a
// sysop would use them: the tree is installed (cmake --install) into a
// temporary prefix, a door directory is made from its /usr/share/zbx as the
// README says (with the guest character add-guest-character.sh adds), and
// each example's command line is taken from the installed file, the BBS's
// placeholders filled in the way that BBS fills them, and run with the
// caller handed over the way that BBS or server hands one over. A caller
// walks in and out.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;

constexpr char kDoorDir[] = "/bbs/doors/zbx";
constexpr char kProgram[] = "/usr/bin/zbx";

// The installed tree, made once per test process.
const std::string& Prefix() {
  static test_support::TempDir dir;
  static const bool installed = [] {
    const std::string command = std::string("'") + ZBX_CMAKE_COMMAND +
                                "' --install '" + ZBX_BINARY_DIR +
                                "' --prefix '" + dir.path() + "' >/dev/null";
    return std::system(command.c_str()) == 0;
  }();
  static const std::string none;
  return installed ? dir.path() : none;
}

std::string Examples() { return Prefix() + "/share/doc/zbx/examples/"; }

std::string Replace(std::string text, const std::string& from,
                    const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
    s.pop_back();
  }
  std::size_t start = 0;
  while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) {
    ++start;
  }
  return s.substr(start);
}

// The value of the first "key<sep>value" line after `after` (a section
// header, or "" for the whole file), blanks around it trimmed.
std::string Value(const std::string& text, const std::string& key, char sep,
                  const std::string& after = "") {
  std::size_t at = after.empty() ? 0 : text.find(after);
  if (at == std::string::npos) return "";
  for (std::size_t line = text.rfind('\n', at) + 1; line < text.size();) {
    std::size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    const std::string trimmed = Trim(text.substr(line, end - line));
    if (trimmed.rfind(key, 0) == 0) {
      const std::string rest = Trim(trimmed.substr(key.size()));
      if (!rest.empty() && rest[0] == sep) return Trim(rest.substr(1));
      if (sep == ' ') return rest;
    }
    line = end + 1;
  }
  return "";
}

// ENiGMA½'s args: [ "a", "b" ] as one shell-quoted line.
std::string HjsonArgs(const std::string& text) {
  const std::size_t open = text.find('[', text.find("args:"));
  const std::size_t close = text.find(']', open);
  std::string line;
  for (std::size_t q = text.find('"', open); q < close;
       q = text.find('"', q + 1)) {
    const std::size_t end = text.find('"', q + 1);
    line += " '" + text.substr(q + 1, end - q - 1) + "'";
    q = end;
  }
  return line;
}

struct Example {
  const char* name;
  // From the installed examples, the directory of the drop file and the
  // door directory: the shell command the BBS or server runs.
  std::function<std::string(const std::string& examples)> command;
  CallerLink link = CallerLink::kSocket;
  bool pty_raw = false;
  int handle_fd = 0;
  bool socket_on_stdio = false;
  const char* fixture = nullptr;  // the drop file the BBS writes
  const char* drop_name = nullptr;
  bool utf8 = false;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

std::string Read(const std::string& path) {
  return test_support::ReadBytes(path);
}

std::vector<Example> ShippedExamples() {
  return {
      {"xinetd",
       [](const std::string& ex) {
         return Value(Read(ex + "xinetd.zbx"), "server", '=');
       },
       CallerLink::kSocket, false, 0, true},
      {"systemd socket activation",
       [](const std::string& ex) {
         const std::string unit = Read(ex + "zbx@.service");
         return "cd " + Value(unit, "WorkingDirectory", '=') + " && exec " +
                Value(unit, "ExecStart", '=');
       },
       CallerLink::kSocket, false, 0, true},
      {"sshd ForceCommand",
       [](const std::string& ex) {
         return Value(Read(ex + "sshd_config.zbx"), "ForceCommand", ' ');
       },
       CallerLink::kConsole, false, 3, false, nullptr, nullptr, true},
      {"ENiGMA doors menu",
       [](const std::string& ex) {
         const std::string entry = Read(ex + "enigma-doors.hjson");
         return "cd " + Value(entry, "cwd", ':') + " && exec " +
                Value(entry, "cmd", ':') +
                Replace(HjsonArgs(entry), "{dropFilePath}",
                        "{drop}door32.sys");
       },
       CallerLink::kConsole, false, 3, false, "enigma_door32.sys",
       "enigma/drop/node1/door32.sys", true},
      {"Synchronet stdio",
       [](const std::string& ex) {
         const std::string ini = Read(ex + "synchronet-xtrn.ini");
         return "cd " + Value(ini, "startup_dir", '=', "[prog:MAIN:ZBX]") +
                " && exec " +
                Replace(Value(ini, "cmd", '=', "[prog:MAIN:ZBX]"), "%N",
                        "{drop}");
       },
       CallerLink::kConsole, true, 3, false, "synchronet_DOOR32.SYS.stdio",
       "sbbs/node1/DOOR32.SYS"},
      {"Synchronet socket",
       [](const std::string& ex) {
         const std::string ini = Read(ex + "synchronet-xtrn.ini");
         return "cd " +
                Value(ini, "startup_dir", '=', "[prog:MAIN:ZBXSOCK]") +
                " && exec " +
                Replace(Value(ini, "cmd", '=', "[prog:MAIN:ZBXSOCK]"), "%N",
                        "{drop}");
       },
       CallerLink::kSocket, false, 14, false, "synchronet_DOOR32.SYS.socket",
       "sbbs/node1/DOOR32.SYS"},
  };
}

// The installed layout's paths for the package's.
std::string Installed(std::string text, const std::string& door_dir) {
  text = Replace(text, kProgram, Prefix() + "/bin/zbx");
  return Replace(text, kDoorDir, door_dir);
}

class ShippedExampleTest : public testing::TestWithParam<Example> {};

TEST_P(ShippedExampleTest, RunsAsInstalled) {
  const Example& e = GetParam();
  ASSERT_FALSE(Prefix().empty()) << "cmake --install failed";
  DoorProcess door;
  // The door directory, as the README's install steps make it.
  const std::string door_dir = door.PathOf("doors/zbx");
  fs::create_directories(door_dir);
  for (const auto& entry : fs::directory_iterator(Prefix() + "/share/zbx")) {
    const std::string name = entry.path().filename().string();
    if (name == "profile.lst") continue;  // the demo's; callers start afresh
    fs::copy_file(entry.path(), door_dir + "/" + name);
  }
  // The BBS callers of the fixtures are the game's too.
  ASSERT_TRUE(door.WriteFile(
      "doors/zbx/player.lst",
      door.ReadFile("doors/zbx/player.lst") +
          test_support::PlayerRecord("Vela Drift", "Lena Sokol")));
  const std::string guest = "cd '" + door_dir + "' && sh '" + Examples() +
                            "add-guest-character.sh'";
  ASSERT_EQ(std::system(guest.c_str()), 0);
  // The wrapper scripts, copied in as their comments say.
  for (const char* script : {"zbx-telnet.sh", "zbx-ssh.sh"}) {
    ASSERT_TRUE(door.WriteFile(std::string("doors/zbx/") + script,
                               Installed(Read(Examples() + script), door_dir)));
    fs::permissions(door_dir + "/" + script, fs::perms::owner_all);
  }
  std::string drop_dir;
  if (e.fixture != nullptr) {
    ASSERT_TRUE(door.WriteFile(
        e.drop_name, Read(std::string(ZBX_SOURCE_DIR) +
                          "/tests/data/dropfiles/bbs/" + e.fixture)));
    const std::string path = door.PathOf(e.drop_name);
    drop_dir = path.substr(0, path.rfind('/') + 1);
  }
  const std::string command =
      Replace(Installed(e.command(Examples()), door_dir), "{drop}", drop_dir);
  ASSERT_NE(command.find(door_dir), std::string::npos) << command;

  DoorOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", command};
  options.link = e.link;
  options.pty_raw = e.pty_raw;
  options.pass_handle = false;
  options.handle_fd = e.handle_fd;
  options.socket_on_stdio = e.socket_on_stdio;
  ASSERT_TRUE(door.Start(options)) << door.error();
  ASSERT_TRUE(door.WaitForSplash())
      << command << "\n" << door.StdoutLog() << door.StderrLog()
      << door.output();
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000)) << command;
  ASSERT_TRUE(door.Send(" "));
  ASSERT_TRUE(door.ReadUntil("Default Dude", 5000)) << command;
  door.ReadFor(300);
  test_support::VtermScreen screen(
      e.utf8 ? test_support::VtermScreen::Charset::kUtf8
             : test_support::VtermScreen::Charset::kCp437);
  screen.Feed(door.output());
  EXPECT_EQ(test_support::TextAt(screen, 0, 26, 12), "Default Dude")
      << test_support::DumpScreen(screen);
  EXPECT_EQ(door.output().find("Player not found!"), std::string::npos);
  ASSERT_TRUE(door.Send("q"));
  EXPECT_TRUE(door.ReadUntil("Take care!", 5000));
  EXPECT_TRUE(door.WaitExit().Exited(0));
  // The log is where the example starts the door: the door directory.
  EXPECT_NE(Read(door_dir + "/ZBX.LOG").find("Exiting door"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ShippedExampleTest, testing::ValuesIn(ShippedExamples()),
    [](const testing::TestParamInfo<Example>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

}  // namespace
