// What the caller's terminal is left in when the door closes: the BBS
// writes next, where and in the colour the program left.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/lifecycle.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/vterm_screen.h"

namespace kit {
namespace {

class CloseDoorTest : public test_support::KitSessionTest {};

TEST_F(CloseDoorTest, ColourAndCursorAskedForLastGoOutAtTheClose) {
  od_control.user_attribute |= 0x02;  // screen clearing on
  ReadCaller();  // the telnet options the channel opened with
  od_clr_scr();
  od_set_attrib(0x1E);
  od_disp_str("Bye.");
  od_set_attrib(0x07);  // left for the BBS, no text after it
  od_set_cursor(10, 5);
  ODCloseDoor(0, /*hangup=*/false);
  const std::string sent = ReadCaller();
  test_support::VtermScreen screen;
  screen.Feed(sent + "Q");  // the BBS's next character
  EXPECT_EQ(screen.At(0, 0), (Cell{'B', 0x1E}));
  EXPECT_EQ(screen.At(9, 4), (Cell{'Q', 0x07}));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A caller who reads nothing: every write is refused, and each attempt is
// counted where the ending child can report it.
class DeafTransport final : public Transport {
 public:
  IoStatus Read(std::string*) override { return IoStatus::kWouldBlock; }
  IoStatus Write(std::string_view, std::size_t* written) override {
    ++writes;
    *written = 0;
    return IoStatus::kWouldBlock;
  }
  std::size_t Unsent() override { return 0; }
  int poll_fd() const override { return -1; }
  bool CarrierDetected() override { return true; }
  void Release(bool) override {}
  const char* kind_name() const override { return "deaf"; }
  static inline int writes = 0;
};

// The sysop's keys end the call without waiting on the caller; any other
// ending waits a bounded while, and gives up on a caller who takes nothing
// for half a second (ten waits of 50 ms), well before its 3 s.
TEST_F(CloseDoorTest, ExitFlushIsBoundedAndTheSysopsKeysDoNotWait) {
  const struct {
    const char* what;
    void (*end)();
    int exit_code;
    const char* report;
  } cases[] = {
      {"hang-up", [] { ODSysopAction(SysopAction::kHangUp); }, 2,
       "writes=1\n"},
      {"back to the BBS", [] { ODSysopAction(SysopAction::kDropToBbs); }, 5,
       "writes=1\n"},
      {"the program's own end", [] { od_exit(0, false); }, 0,
       "writes=(9|1[0-2])\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          ODState().clock = &od_platform::SystemClock();
          ODSession().transport = std::make_unique<DeafTransport>();
          ODSession().out.assign(10'000, 'x');
          std::atexit([] {
            std::fprintf(stderr, "writes=%d\n", DeafTransport::writes);
          });
          c.end();
        },
        ::testing::ExitedWithCode(c.exit_code), c.report)
        << c.what;
  }
}

}  // namespace
}  // namespace kit
