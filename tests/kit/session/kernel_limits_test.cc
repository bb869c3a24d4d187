// The kernel's limits on a FakeClock: the warnings as the caller's last
// minutes start, the end when time runs out, the inactivity warning and
// end, and the sysop's keys that give or take time or end the call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "kit/console/console.h"
#include "kit/session/io_loop.h"
#include "kit/session/kernel.h"
#include "kit/session/limits.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/quiet_console.h"
#include "tests/support/screen_asserts.h"

namespace kit {
namespace {

constexpr std::int64_t kSecond = 1000;

class KernelLimitsTest : public test_support::KitSessionTest {
 protected:
  // Moves the clock to `seconds` after the limits started and runs the
  // kernel's checks; returns what the caller was sent.
  std::string CheckAt(std::int64_t seconds) {
    clock_.AdvanceMillis(seconds * kSecond - elapsed_ms_);
    elapsed_ms_ = seconds * kSecond;
    ODTimedChecks(/*allow_output=*/true);
    return ReadCaller();
  }
  void Start(int minutes, int inactivity_s = 0) {
    od_control.user_timelimit = static_cast<std::int16_t>(minutes);
    od_control.od_inactivity = static_cast<std::int16_t>(inactivity_s);
    ODStartLimits();
    ReadCaller();  // whatever the transport opened with
  }

  std::int64_t elapsed_ms_ = 0;
};

// The minutes a "Warning: only N minute(s) left" names in `sent`, in order.
std::vector<int> TimeWarnings(const std::string& sent) {
  std::vector<int> minutes;
  const std::string mark = "Warning: only ";
  for (std::size_t at = sent.find(mark); at != std::string::npos;
       at = sent.find(mark, at + 1)) {
    minutes.push_back(std::stoi(sent.substr(at + mark.size())));
  }
  return minutes;
}

TEST_F(KernelLimitsTest, WarnsOnceEachAtFiveTwoAndOneMinutesLeft) {
  Start(7);
  std::string sent;
  std::vector<int> minutes_left;
  for (std::int64_t s = 0; s < 7 * 60; s += 10) {
    sent += CheckAt(s);
    minutes_left.push_back(od_control.user_timelimit);
  }
  EXPECT_EQ(TimeWarnings(sent), (std::vector<int>{5, 2, 1}));
  EXPECT_NE(sent.find("Warning: only 1 minute left in this door."),
            std::string::npos);
  EXPECT_NE(sent.find("Warning: only 2 minutes left in this door."),
            std::string::npos);
  // Minutes left round up, as the caller reads them, and only go down.
  EXPECT_EQ(minutes_left.front(), 7);
  EXPECT_EQ(minutes_left.back(), 1);
  EXPECT_TRUE(std::is_sorted(minutes_left.rbegin(), minutes_left.rend()));
}

TEST_F(KernelLimitsTest, ShortStayIsNotWarnedForMinutesItCameWith) {
  Start(2);
  std::string sent;
  for (std::int64_t s = 0; s < 2 * 60; s += 10) sent += CheckAt(s);
  EXPECT_EQ(TimeWarnings(sent), (std::vector<int>{1}));
}

TEST_F(KernelLimitsTest, TimeRunningOutEndsTheDoorWithThree) {
  Start(1);
  EXPECT_EQ(CheckAt(59), "");
  EXPECT_EXIT(CheckAt(60), ::testing::ExitedWithCode(3), "");
}

TEST_F(KernelLimitsTest, IdleCallerIsWarnedThenEndedWithFour) {
  const struct {
    int limit_s;
    int warn_s;  // the later of 30 s before the end and three quarters
  } cases[] = {{200, 170}, {20, 15}, {120, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit_s);
    clock_.AdvanceMillis(kSecond);  // next check due whatever came before
    elapsed_ms_ = 0;
    Start(60, c.limit_s);
    EXPECT_EQ(CheckAt(c.warn_s - 1).find("Are you still there?"),
              std::string::npos);
    EXPECT_NE(CheckAt(c.warn_s).find("Are you still there?"),
              std::string::npos);
    EXPECT_EQ(CheckAt(c.warn_s + 1).find("Are you still there?"),
              std::string::npos);  // once
    EXPECT_EXIT(CheckAt(c.limit_s), ::testing::ExitedWithCode(4), "");
  }
}

TEST_F(KernelLimitsTest, KeyRestartsTheInactivityCount) {
  Start(60, 20);
  EXPECT_NE(CheckAt(15).find("Are you still there?"), std::string::npos);
  Type("x");
  ODPollCallerInput();
  ODSession().keys.clear();  // the door took it: a key still queued is no idling
  EXPECT_EQ(CheckAt(15 + 14), "");  // past the first end; no warning yet
  EXPECT_NE(CheckAt(15 + 15).find("Are you still there?"),
            std::string::npos);  // warned again, counted from the key
  EXPECT_EXIT(CheckAt(15 + 20), ::testing::ExitedWithCode(4), "");
}

TEST_F(KernelLimitsTest, NoInactivityLimitWhenZero) {
  Start(600, 0);
  EXPECT_EQ(CheckAt(3600).find("Are you still there?"), std::string::npos);
}

TEST_F(KernelLimitsTest, SysopTimeKeysMoveTheDeadlineByFiveMinutes) {
  Start(6);
  ODSysopAction(SysopAction::kMoreTime);
  EXPECT_EQ(od_control.user_timelimit, 11);
  ODSysopAction(SysopAction::kLessTime);
  ODSysopAction(SysopAction::kLessTime);
  EXPECT_EQ(od_control.user_timelimit, 1);  // never below a minute from now
  ODSysopAction(SysopAction::kMoreTime);
  EXPECT_EQ(od_control.user_timelimit, 6);
  // The 5-minute warning comes again for the time given back.
  std::string sent;
  for (std::int64_t s = 0; s < 6 * 60; s += 10) sent += CheckAt(s);
  EXPECT_EQ(TimeWarnings(sent), (std::vector<int>{5, 2, 1}));
}

// The console of a caller who sits at it: the status rows last set, and a
// key when one is pressed.
class StatusConsole final : public test_support::QuietConsole {
 public:
  void SetStatus(const StatusRows& rows, bool) override { rows_ = rows; }
  bool ReadKey(ConsoleKey* key) override {
    if (!key_) return false;
    key_ = false;
    key->code = ' ';
    return true;
  }

  void PressKey() { key_ = true; }
  std::string TopRow() const {
    std::string text;
    for (const Cell& cell : rows_[0]) text += static_cast<char>(cell.ch);
    return text;
  }

 private:
  StatusRows rows_{};
  bool key_ = false;
};

// The notice stands on the status line at least ten seconds and then until
// the caller has pressed a key since it came, never on the covered row.
TEST_F(KernelLimitsTest, NoticeAtTheConsoleStandsUntilReadAndAnswered) {
  ODSession().transport.reset();
  auto owned = std::make_unique<StatusConsole>();
  StatusConsole& console = *owned;
  ODSession().console = std::move(owned);
  const auto shows = [&](std::string_view text) {
    return console.TopRow().find(text) != std::string::npos;
  };
  const auto key = [&] {
    console.PressKey();
    ODPollConsole();
    ODSession().keys.clear();  // the door took it
  };
  Start(7);
  CheckAt(120);
  EXPECT_TRUE(shows("Warning: only 5 minutes left in this door."));
  CheckAt(200);
  EXPECT_TRUE(shows("5 minutes")) << "left alone, it stays";
  key();
  CheckAt(201);
  EXPECT_FALSE(shows("Warning")) << console.TopRow();
  CheckAt(300);
  EXPECT_TRUE(shows("Warning: only 2 minutes left in this door."));
  key();
  CheckAt(309);
  EXPECT_TRUE(shows("2 minutes")) << "a key typed meanwhile leaves it";
  CheckAt(310);
  EXPECT_FALSE(shows("Warning")) << console.TopRow();
  EXPECT_EQ(test_support::RowText(ODSession().encoder.shown(), 23), "");
}

TEST_F(KernelLimitsTest, SysopKeysEndTheCallWithTheirCodes) {
  Start(60);
  EXPECT_EXIT(ODSysopAction(SysopAction::kHangUp),
              ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(ODSysopAction(SysopAction::kLockOut),
              ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(ODSysopAction(SysopAction::kDropToBbs),
              ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace kit
