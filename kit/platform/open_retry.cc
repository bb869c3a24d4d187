// The wait for a file that another node holds: retry, keep the kit's kernel
// running in between, and sleep a little so that no core spins.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "kit/platform/trace.h"
#include "od_platform.h"

namespace od_platform {
namespace {

// A holder usually lets go within milliseconds, so the first retries come
// quickly; the pause then doubles, so that many waiting nodes do not keep
// a busy file system busier.
constexpr int kFirstPauseMillis = 1;
constexpr int kLongestPauseMillis = 50;

}  // namespace

Status OpenWithRetry(const std::string& name, LockMode mode,
                         std::int32_t wait_seconds, Clock& clock,
                         const std::function<void()>& between,
                         LockedFile* out) {
  const std::int64_t start = clock.NowSeconds();
  const std::int64_t last = start + wait_seconds;
  int pause = kFirstPauseMillis;
  // Nodes that began waiting together would otherwise retry in step and
  // leave the file idle for a whole pause after each holder lets go: each
  // pause is drawn from its upper half. Seeded only once a wait begins.
  std::minstd_rand jitter;
  bool seeded = false;
  for (;;) {
    Status status = LockedFile::Open(name, mode, out);
    if (status.code() != StatusCode::kBusy &&
        status.code() != StatusCode::kReplaced) {
      ZBX_TRACE("%s %s lock: %s", name.c_str(),
                mode == LockMode::kShared ? "shared" : "exclusive",
                status.ok()                                  ? "taken"
                : status.code() == StatusCode::kNotFound ? "no such file"
                                                             : "failed");
      return status;
    }
    ZBX_TRACE("%s %s lock: %s, retrying in up to %d ms", name.c_str(),
              mode == LockMode::kShared ? "shared" : "exclusive",
              status.code() == StatusCode::kBusy ? "held by another"
                                                 : "replaced",
              pause);
    if (between) between();
    if (!seeded) {
      jitter.seed(std::random_device{}());
      seeded = true;
    }
    clock.SleepMillis(std::uniform_int_distribution<int>(
        std::max(1, pause / 2), pause)(jitter));
    pause = std::min(pause * 2, kLongestPauseMillis);
    if (clock.NowSeconds() > last) {
      ZBX_TRACE("%s: still held after %d s, giving up", name.c_str(),
                static_cast<int>(wait_seconds));
      return {StatusCode::kBusy, name,
              "held by another node for " + std::to_string(wait_seconds) +
                  " seconds"};
    }
  }
}

}  // namespace od_platform
