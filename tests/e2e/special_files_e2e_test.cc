// Files under the door's names that are no regular files: a FIFO (whose
// open waits for a writer or reader for ever) and a link to /dev/zero
// (which never ends). The door refuses them, says so, and goes on; a
// hang-up still ends it at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using test_support::DoorProcess;
using Clock = std::chrono::steady_clock;

enum class Kind { kFifo, kDevZero };

bool Plant(DoorProcess& door, const std::string& name, Kind kind) {
  const std::string path = door.PathOf(name);
  ::unlink(path.c_str());
  return kind == Kind::kFifo ? ::mkfifo(path.c_str(), 0666) == 0
                             : ::symlink("/dev/zero", path.c_str()) == 0;
}

TEST(SpecialFilesE2eTest, FifoOrDeviceUnderAnyNameIsRefusedAndTheCallGoesOn) {
  const struct {
    const char* name;  // planted under this name
    Kind kind;
    const char* config;   // door.cfg, "" for none
    const char* said_in;  // "log" or "stderr"
    const char* message;
  } cases[] = {
      {"ZBX.LOG", Kind::kFifo, "", "stderr", "not used: not a regular file"},
      {"ZBX.LOG", Kind::kDevZero, "", "stderr", "not used: not a regular file"},
      {"node1.log", Kind::kFifo, "LogFileName node1.log\n", "stderr",
       "not used: not a regular file"},
      {"profile.ans", Kind::kFifo, "", "log",
       "profile.ans not shown: not a regular file"},
      {"profile.ans", Kind::kDevZero, "", "log",
       "profile.ans not shown: not a regular file"},
      {"prhelp.ans", Kind::kFifo, "", "log",
       "prhelp.ans not shown: not a regular file"},
      {"prhelp.ans", Kind::kDevZero, "", "log",
       "prhelp.ans not shown: not a regular file"},
      {"door.cfg", Kind::kFifo, "", "log", "entering door"},
  };
  for (const auto& c : cases) {
    const std::string what =
        std::string(c.name) +
        (c.kind == Kind::kFifo ? " as a FIFO" : " as /dev/zero");
    DoorProcess door;
    ASSERT_TRUE(door.WriteFile(
        "player.lst", test_support::PlayerRecord("Red Comet", "Bob Caller")));
    for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                            "prline.ans", "prline2.ans"}) {
      ASSERT_TRUE(door.CopyAsset(art));
    }
    if (*c.config) {
      ASSERT_TRUE(door.WriteFile("door.cfg", c.config));
    }
    ASSERT_TRUE(Plant(door, c.name, c.kind)) << what;
    ASSERT_TRUE(
        door.Start({"-B", "38400", "-P", "1", "-USERNAME", "Bob", "Caller"}))
        << door.error();
    // Through the splash and the title screen to the profiles and the
    // help: each within the harness's usual wait.
    ASSERT_TRUE(door.WaitFor([&] { return door.output().size() > 200; }))
        << what << ": no splash";
    ASSERT_TRUE(door.Send(" "));
    ASSERT_TRUE(door.ReadUntil("press any key to enter", 5000)) << what;
    ASSERT_TRUE(door.Send(" "));
    ASSERT_TRUE(door.ReadUntil("Default Dude", 5000)) << what;
    door.ReadFor(300);
    ASSERT_TRUE(door.Send("?"));
    door.ReadFor(500);
    ASSERT_TRUE(door.running()) << what;
    const auto hung_up = Clock::now();
    door.CloseCallerSide();
    const test_support::ExitResult result = door.WaitExit(3000);
    EXPECT_TRUE(result.Exited(1)) << what << ": " << Describe(result);
    EXPECT_LT(Clock::now() - hung_up, std::chrono::milliseconds(1000)) << what;
    const std::string said = std::string(c.said_in) == "log"
                                 ? door.ReadFile("ZBX.LOG")
                                 : door.StderrLog();
    EXPECT_NE(said.find(c.message), std::string::npos) << what << ": " << said;
  }
}

}  // namespace
