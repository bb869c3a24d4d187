// The wait for a file that another node holds: retry, keep the kit's kernel
// running in between, and sleep a little so that no core spins.
#include <cstdint>
#include <functional>
#include <string>

#include "od_platform.h"

namespace od_platform {
namespace {

constexpr int kRetryPauseMillis = 50;

}  // namespace

OpenStatus OpenWithRetry(const std::string& name, LockMode mode,
                         std::int32_t wait_seconds, Clock& clock,
                         const std::function<void()>& between,
                         LockedFile* out) {
  const std::int64_t start = clock.NowSeconds();
  const std::int64_t last = start + wait_seconds;
  for (;;) {
    const OpenStatus status = LockedFile::Open(name, mode, out);
    if (status != OpenStatus::kDenied) return status;
    if (between) between();
    clock.SleepMillis(kRetryPauseMillis);
    if (clock.NowSeconds() > last) return OpenStatus::kDenied;
  }
}

}  // namespace od_platform
