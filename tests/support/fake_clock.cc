/*
 * Counts each sleep, but moves time only for positive ones.
 */
#include "tests/support/fake_clock.h"

namespace test_support {

void FakeClock::SleepMillis(int millis) {
  ++sleeps_;
  if (millis <= 0) return;
  millis_ += millis;
  slept_millis_ += millis;
}

}  // namespace test_support
