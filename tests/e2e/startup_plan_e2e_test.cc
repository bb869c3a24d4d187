// What -CHECK says start-up will do and what the door then does, for each
// way a BBS hands a caller over: the same plan, field by field.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using test_support::CallerLink;
using test_support::DoorOptions;
using test_support::DoorProcess;

// "  Field: value (source)" lines of the report's plan, by field.
std::map<std::string, std::string> PlanFields(const std::string& report) {
  std::map<std::string, std::string> fields;
  const std::size_t plan = report.find("Plan:\r\n") != std::string::npos
                               ? report.find("Plan:\r\n")
                               : report.find("Plan:\n");
  if (plan == std::string::npos) return fields;
  std::size_t pos = report.find('\n', plan) + 1;
  while (pos < report.size() && report.compare(pos, 2, "  ") == 0) {
    std::size_t end = report.find('\n', pos);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(pos + 2, end - pos - 2);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) {
      fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    pos = end + 1;
  }
  return fields;
}

struct Handoff {
  const char* what;
  CallerLink link;
  bool pty;  // the door runs in a terminal of its own
  bool pass_handle;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // beside the game
  // What the plan must say: the start of each field's value.
  const char* channel;
  const char* console;
  const char* charset;  // nullptr: no such field (a local call)
  bool starts;
};

void WriteGame(DoorProcess& door, const std::string& dir) {
  for (const char* art : test_support::kScreenFiles) {
    door.CopyAsset(art, dir + art);
  }
  door.WriteFile(dir + "player.lst",
                 test_support::PlayerRecord("Captain Nova", "Bob Walker") +
                     test_support::PlayerRecord("Red Comet", "Sam Sysop"));
}

const std::string kDorInfo2 =
    "Plan BBS\r\nSam\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nBOB\r\n"
    "WALKER\r\nNowhere\r\n1\r\n100\r\n60\r\n-1\r\n";
const std::string kDoor32 =
    "2\r\n3\r\n38400\r\nPlan BBS\r\n1\r\nBob Walker\r\nBob\r\n10\r\n30\r\n1\r\n"
    "3\r\n";

std::string ScreenText(const DoorProcess& door) {
  std::string text;
  for (int r = 0; r < 25; ++r) text += door.console_screen().RowText(r) + "\n";
  return text;
}

TEST(StartupPlanE2eTest, CheckSaysWhatTheDoorThenDoes) {
  const std::vector<Handoff> handoffs = {
      {"stdio on a pipe, the door in a terminal of its own", CallerLink::kStdio,
       true, false, {"-STDIO", "-N", "2"}, {{"DORINFO2.DEF", kDorInfo2}},
       "standard input/output, a pipe", "the terminal the door was started in",
       "CP437", true},
      {"stdio on the controlling pty (sshd)", CallerLink::kConsole, true, false,
       {"-STDIO", "-N", "2"}, {{"DORINFO2.DEF", kDorInfo2}},
       "standard input/output, the controlling terminal",
       "none (the door's terminal is the caller's channel)", "CP437", true},
      {"socket named by -HANDLE, door files in DoorDir", CallerLink::kSocket,
       false, true, {"-N", "2", "-UTF8"},
       {{"DORINFO2.DEF", kDorInfo2}, {"door.cfg", "DoorDir door\n"}},
       "handle 3, a socket", "none (no terminal of its own)", "UTF-8", true},
      // A BBS that hands a socket over is a server on its own terminal.
      {"DOOR32.SYS handle, node from the drop file", CallerLink::kSocket, true,
       false, {}, {{"door32.sys", kDoor32}}, "handle 3, a socket",
       "none (the caller is on a socket a BBS handed over", "CP437", true},
      {"serial port that is not there", CallerLink::kNone, false, false,
       {"-B", "2400", "-P", "98", "-USERNAME", "Bob", "Walker"}, {},
       "serial port 99 (/dev/ttyS98) at 2400 bps", "none (no terminal of its own)",
       "CP437", false},
      {"local", CallerLink::kConsole, true, false,
       {"-L", "-USERNAME", "Sam", "Sysop"}, {}, "the local console",
       "the terminal the door runs in", nullptr, true},
  };
  for (const Handoff& h : handoffs) {
    SCOPED_TRACE(h.what);
    const bool door_dir = h.files.size() > 1;
    DoorOptions options;
    options.link = h.link;
    options.pty = h.pty;
    options.pass_handle = h.pass_handle;

    DoorProcess check;
    WriteGame(check, door_dir ? "door/" : "");
    for (const auto& [name, bytes] : h.files) check.WriteFile(name, bytes);
    options.args = {"-CHECK"};
    options.args.insert(options.args.end(), h.args.begin(), h.args.end());
    ASSERT_TRUE(check.Start(options)) << check.error();
    const test_support::ExitResult checked = check.WaitExit(5000);
    const std::string report =
        check.output() + check.StdoutLog() +
        (h.link == CallerLink::kConsole ? "" : check.console_output());
    std::map<std::string, std::string> plan = PlanFields(report);
    ASSERT_FALSE(plan.empty()) << report;
    EXPECT_EQ(plan["Channel"].rfind(h.channel, 0), 0u) << report;
    EXPECT_EQ(plan["Console"].rfind(h.console, 0), 0u) << report;
    if (h.charset != nullptr) {
      EXPECT_EQ(plan["Character set"].rfind(h.charset, 0), 0u) << report;
    } else {
      EXPECT_EQ(plan.count("Character set"), 0u) << report;
    }
    EXPECT_EQ(checked.Exited(0), h.starts) << report;

    DoorProcess door;
    WriteGame(door, door_dir ? "door/" : "");
    for (const auto& [name, bytes] : h.files) door.WriteFile(name, bytes);
    options.args = h.args;
    ASSERT_TRUE(door.Start(options)) << door.error();
    if (!h.starts) {
      // The channel the plan named is the one the door could not open.
      const test_support::ExitResult ended = door.WaitExit(5000);
      EXPECT_TRUE(ended.Exited(0)) << Describe(ended);
      EXPECT_NE(door.StdoutLog().find("/dev/ttyS98"), std::string::npos)
          << door.StdoutLog();
      EXPECT_FALSE(door.Exists("ZBX.LOG"));
      continue;
    }
    // Channel: the caller's screen comes on the channel the plan named (on
    // the pty for a local caller and for sshd's stdio).
    ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > 200; }, 5000))
        << door.StdoutLog() << door.StderrLog();
    door.ReadFor(500);
    EXPECT_EQ(door.output().find("Player not found"), std::string::npos);
    // Console: the status line with the node is there only when planned.
    const bool console = plan["Console"].rfind("none", 0) != 0;
    const std::string node = plan["Node"].substr(0, plan["Node"].find(' '));
    if (console) {
      EXPECT_TRUE(door.ConsoleShows("Node: " + node, 3000)) << ScreenText(door);
    } else if (h.pty) {
      EXPECT_EQ(ScreenText(door).find("Node: "), std::string::npos)
          << ScreenText(door);
      EXPECT_EQ(door.console_output().find("\x1b[?1049h"), std::string::npos);
    }
    // Character set: the splash's blocks as CP437 bytes or as UTF-8.
    if (h.charset != nullptr) {
      const bool utf8 = door.output().find("\xe2\x96") != std::string::npos;
      EXPECT_EQ(utf8, std::string(h.charset) == "UTF-8");
    }
    door.CloseCallerSide();
    door.WaitExit(5000);
    // Log and caller: the log the plan named holds the caller it named.
    // The check ran in a directory of its own, laid out the same.
    const auto here = [&](const std::string& path) {
      return path.rfind(check.work_dir(), 0) == 0
                 ? door.work_dir() + path.substr(check.work_dir().size())
                 : path;
    };
    const std::string log_path =
        here(plan["Log"].substr(0, plan["Log"].find(" (")));
    const std::string caller = plan["Caller"].substr(
        1, plan["Caller"].find('"', 1) - 1);
    const std::string log = test_support::ReadBytes(log_path);
    EXPECT_NE(log.find(caller + " entering door"), std::string::npos)
        << log_path << ":\n" << log;
    // Door directory: the plan's is where the door found its files.
    EXPECT_EQ(plan["Door directory"].rfind(
                  door_dir ? check.PathOf("door") : check.work_dir(), 0),
              0u)
        << plan["Door directory"];
  }
}

}  // namespace
