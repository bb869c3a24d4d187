// The real clock: calendar seconds for limits and the log, the monotonic
// clock for intervals, and a sleep that survives signals.
#include <time.h>

#include <cerrno>
#include <cstdint>

#include "od_platform.h"

namespace od_platform {
namespace {

class RealClock final : public Clock {
 public:
  std::int64_t NowSeconds() const override {
    return static_cast<std::int64_t>(::time(nullptr));
  }

  std::int64_t NowMillis() const override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  // The clock tick's time: a few nanoseconds against twenty.
  std::int64_t RoughMillis() const override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  void SleepMillis(int millis) override {
    if (millis <= 0) return;
    timespec left{millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    // A signal (SIGHUP from the caller's line) cuts the sleep short; the
    // rest is slept so that retry pacing stays as asked.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

}  // namespace od_platform
