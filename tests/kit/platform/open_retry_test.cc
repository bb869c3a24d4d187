// The wait for a held file: the whole-second window, the kernel callback
// between attempts, and no wait at all for anything but a conflict.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "od_platform.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/status_print.h"

namespace {

using od_platform::LockedFile;
using od_platform::LockMode;
using od_platform::StatusCode;
using od_platform::OpenWithRetry;
using test_support::FakeClock;
using test_support::TempDir;

class OpenRetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    dir_.Write("profile.lst", "data");
  }
  std::string File() const { return dir_.Path("profile.lst"); }
  TempDir dir_;
};

TEST_F(OpenRetryTest, HeldFileGivesUpAtTheEndOfTheWholeSecondWindow) {
  struct Case {
    std::int64_t start_millis;  // where in its second the wait begins
    std::int32_t wait;
    std::int64_t min_elapsed, max_elapsed;
  };
  const Case cases[] = {
      {0, 10, 10'000, 11'050},   {999, 10, 10'000, 11'050},
      {500, 10, 10'000, 11'050}, {0, 0, 0, 1'050},
      {999, 0, 0, 1'050},        {0, -5, 0, 1},  // one attempt only
  };
  LockedFile holder;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &holder),
            StatusCode::kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start_millis << "ms wait " << c.wait);
    FakeClock clock(1'700'000'000, c.start_millis);
    int between = 0;
    std::vector<std::int64_t> at;  // when each retry serviced the kernel
    LockedFile f;
    EXPECT_EQ(OpenWithRetry(
                  File(), LockMode::kShared, c.wait, clock,
                  [&] {
                    ++between;
                    at.push_back(clock.NowMillis());
                  },
                  &f),
              StatusCode::kBusy);
    EXPECT_FALSE(f.is_open());
    const std::int64_t elapsed = clock.NowMillis() - c.start_millis;
    EXPECT_GE(elapsed, c.min_elapsed);
    EXPECT_LE(elapsed, c.max_elapsed);
    // Every denied attempt services the kernel once and then sleeps; time
    // passes only by those sleeps, so nothing spun.
    EXPECT_GE(between, 1);
    EXPECT_EQ(between, clock.sleeps());
    EXPECT_EQ(clock.slept_millis(), elapsed);
    // The pause grows from 1 ms and never passes 50 ms: a file let go soon
    // is taken soon, and a long wait costs 20 to 40 tries a second. Each
    // pause lies in the upper half of its step, so waiters fall out of step.
    for (std::size_t k = 1; k < at.size(); ++k) {
      const std::int64_t step = k > 6 ? 50 : std::int64_t{1} << (k - 1);
      const std::int64_t pause = at[k] - at[k - 1];
      EXPECT_GE(pause, std::max<std::int64_t>(1, step / 2)) << "try " << k;
      EXPECT_LE(pause, step) << "try " << k;
    }
  }
}

TEST_F(OpenRetryTest, OtherOutcomesReturnAtOnce) {
  struct Case {
    std::string name;
    StatusCode expected;
  };
  const Case cases[] = {
      {dir_.Path("missing.lst"), StatusCode::kNotFound},
      {dir_.path(), StatusCode::kNotRegular},
      {dir_.Path("profile.lst"), StatusCode::kOk},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    int between = 0;
    LockedFile f;
    EXPECT_EQ(
        OpenWithRetry(
            c.name, LockMode::kExclusive, 10, clock, [&] { ++between; }, &f),
        c.expected)
        << c.name;
    EXPECT_EQ(clock.sleeps(), 0) << c.name;
    EXPECT_EQ(between, 0) << c.name;
  }
}

TEST_F(OpenRetryTest, SucceedsOnceTheHolderLetsGo) {
  LockedFile holder;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &holder),
            StatusCode::kOk);
  FakeClock clock;
  int between = 0;
  LockedFile f;
  const od_platform::Status status = OpenWithRetry(
      File(), LockMode::kExclusive, 10, clock,
      [&] {
        if (++between == 5) holder.Close();
      },
      &f);
  EXPECT_EQ(status, StatusCode::kOk);
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(between, 5);
  EXPECT_EQ(clock.sleeps(), 5);
}

TEST_F(OpenRetryTest, WaiterGetsTheFileASaveRenamedOverTheName) {
  LockedFile saver;
  ASSERT_EQ(LockedFile::Open(File(), LockMode::kExclusive, &saver),
            StatusCode::kOk);
  FakeClock clock;
  int between = 0;
  LockedFile waiter;
  const od_platform::Status status = OpenWithRetry(
      File(), LockMode::kShared, 10, clock,
      [&] {
        ++between;
        if (between == 2) {
          od_platform::Status err;
          ASSERT_EQ(saver.ReplaceContents("saved by another node", &err),
                    StatusCode::kOk)
              << err;
        }
        if (between == 4) saver.Close();
      },
      &waiter);
  ASSERT_EQ(status, StatusCode::kOk);
  EXPECT_EQ(between, 4);  // still denied right after the replace
  std::string bytes;
  ASSERT_EQ(waiter.ReadAll(&bytes), StatusCode::kOk);
  EXPECT_EQ(bytes, "saved by another node");
}

TEST_F(OpenRetryTest, WaitsForAnotherProcessWithTheRealClock) {
  constexpr int kHoldMillis = 300;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    LockedFile held;
    const bool ok = LockedFile::Open(File(), LockMode::kExclusive, &held) ==
                    StatusCode::kOk;
    const char byte = ok ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    ::usleep(kHoldMillis * 1000);
    ::_exit(0);  // the lock goes with the process
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');

  const auto start = std::chrono::steady_clock::now();
  int between = 0;
  LockedFile f;
  const od_platform::Status status = OpenWithRetry(
      File(), LockMode::kShared, 10, od_platform::SystemClock(),
      [&] { ++between; }, &f);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  int child_status = 0;
  ::waitpid(child, &child_status, 0);
  EXPECT_EQ(status, StatusCode::kOk);
  EXPECT_GE(waited, kHoldMillis - 100);
  EXPECT_LT(waited, 3000);
  // Paced by sleeps that grow to 25-50 ms (six short ones first), not a
  // spin.
  EXPECT_GE(between, 2);
  EXPECT_LE(between, 6 + waited / 20 + 2);
}

}  // namespace
