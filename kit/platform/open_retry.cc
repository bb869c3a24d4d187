// The wait for a file that another node holds: retry, keep the kit's kernel
// running in between, and sleep a little so that no core spins.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "od_platform.h"

namespace od_platform {
namespace {

// A holder usually lets go within milliseconds, so the first retries come
// quickly; the pause then doubles, so that many waiting nodes do not keep
// a busy file system busier.
constexpr int kFirstPauseMillis = 1;
constexpr int kLongestPauseMillis = 50;

}  // namespace

OpenStatus OpenWithRetry(const std::string& name, LockMode mode,
                         std::int32_t wait_seconds, Clock& clock,
                         const std::function<void()>& between,
                         LockedFile* out) {
  const std::int64_t start = clock.NowSeconds();
  const std::int64_t last = start + wait_seconds;
  int pause = kFirstPauseMillis;
  for (;;) {
    const OpenStatus status = LockedFile::Open(name, mode, out);
    if (status != OpenStatus::kDenied && status != OpenStatus::kReplaced) {
      return status;
    }
    if (between) between();
    clock.SleepMillis(pause);
    pause = std::min(pause * 2, kLongestPauseMillis);
    if (clock.NowSeconds() > last) return OpenStatus::kDenied;
  }
}

}  // namespace od_platform
