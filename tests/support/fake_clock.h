// A clock for tests: time stands still until the code under test sleeps or
// the test advances it, so a 10-second retry window runs in microseconds.
#ifndef ZBX_TESTS_SUPPORT_FAKE_CLOCK_H_
#define ZBX_TESTS_SUPPORT_FAKE_CLOCK_H_

#include <cstdint>

#include "od_platform.h"

namespace test_support {

class FakeClock final : public od_platform::Clock {
 public:
  // Calendar time `start_seconds` + `start_millis` / 1000. A start off the
  // whole second shows how whole-second windows round.
  explicit FakeClock(std::int64_t start_seconds = 1'000'000'000,
                     std::int64_t start_millis = 0)
      : base_seconds_(start_seconds), millis_(start_millis) {}

  std::int64_t NowSeconds() const override {
    return base_seconds_ + millis_ / 1000;
  }
  std::int64_t NowMillis() const override { return millis_; }
  void SleepMillis(int millis) override;

  void AdvanceMillis(std::int64_t millis) { millis_ += millis; }
  int sleeps() const { return sleeps_; }
  std::int64_t slept_millis() const { return slept_millis_; }

 private:
  const std::int64_t base_seconds_;
  std::int64_t millis_;
  int sleeps_ = 0;
  std::int64_t slept_millis_ = 0;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_FAKE_CLOCK_H_
