// Costs of the shared-file stand-ins: an open with its lock, a whole save
// (temporary file, fsync, rename), and how soon a waiting node gets a file
// after its holder lets go. Prints figures; run on demand.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "od_platform.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using od_platform::LockedFile;
using od_platform::LockMode;
using od_platform::StatusCode;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start)
      .count();
}

// The handle is made inside the loop, so each round starts with a fresh one and its destruction
// counts in the time. A failed open returns at once, and no figure is printed for that mode or a
// later one.
void OpenCost(const std::string& path) {
  constexpr int kRounds = 20000;
  for (LockMode mode : {LockMode::kShared, LockMode::kExclusive}) {
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      LockedFile f;
      if (LockedFile::Open(path, mode, &f) != StatusCode::kOk) return;
    }
    std::printf("open+lock+close %-9s %8.2f us\n",
                mode == LockMode::kShared ? "shared" : "exclusive",
                MicrosSince(start) / kRounds);
  }
}

void SaveCost(const std::string& path) {
  for (int records : {1, 50, 1000}) {
    // Built before the clock starts, so filling it is not timed: 1,000 records make 846,000 bytes.
    const std::string bytes(static_cast<std::size_t>(records) * 846, 'p');
    constexpr int kRounds = 50;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      LockedFile f;
      od_platform::Status err = LockedFile::Open(path, LockMode::kExclusive, &f);
      if (err.ok()) err = f.ReplaceContents(bytes);
      if (!err.ok()) {
        std::printf("save failed: %s\n", err.message().c_str());
        return;
      }
    }
    // Total microseconds over 50 rounds, then to milliseconds: 100,000 us in all prints as 2.00 ms
    // a save.
    std::printf("save of %4d records       %8.2f ms\n", records,
                MicrosSince(start) / kRounds / 1000);
  }
}

// A child holds the file for a random moment; the parent waits with the real
// clock. Latency = acquired - released, as the child reports the release.
void WakeLatency(const std::string& path) {
  std::vector<double> latencies;
  // The hold grows by 1.7 ms a round, from 20 ms in round 0 to 86.3 ms in round 39, so the release
  // does not always fall at the same point of the parent's wait.
  for (int round = 0; round < 40; ++round) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
      LockedFile held;
      if (LockedFile::Open(path, LockMode::kExclusive, &held) !=
          StatusCode::kOk)
        ::_exit(1);
      // Sent only once the lock is held. Without it the parent could open the file first and there
      // would be no wait to measure.
      char go = 'g';
      if (::write(pipe_fds[1], &go, 1) != 1) ::_exit(1);
      ::usleep(static_cast<useconds_t>(20000 + round * 1700));
      held.Close();
      // Stamped after Close(), which keeps the cost of closing out of the latency. The raw tick
      // count goes through the pipe, and the parent subtracts it from its own reading of the same
      // clock.
      const auto released = Clock::now().time_since_epoch().count();
      if (::write(pipe_fds[1], &released, sizeof released) != sizeof released)
        ::_exit(1);
      ::_exit(0);
    }
    char go = 0;
    if (::read(pipe_fds[0], &go, 1) != 1) return;
    LockedFile f;
    const od_platform::Status status = od_platform::OpenWithRetry(
        path, LockMode::kShared, 10, od_platform::SystemClock(), nullptr, &f);
    // Taken before the pipe is read, because that read may block until the child has written its
    // stamp.
    const auto acquired = Clock::now().time_since_epoch().count();
    Clock::rep released = 0;
    if (::read(pipe_fds[0], &released, sizeof released) != sizeof released)
      return;
    ::waitpid(child, nullptr, 0);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    // Checked only after the child is reaped and the pipe closed, so a failed wait leaves neither
    // behind.
    if (status != StatusCode::kOk) return;
    latencies.push_back(std::chrono::duration<double, std::milli>(
                            Clock::duration(acquired - released))
                            .count());
  }
  // Sorting puts the maximum last and the median at index 20 of 40, the upper of the two middle
  // values.
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "wait wake-up after release  median %.1f ms, max %.1f ms (%zu runs)\n",
      latencies[latencies.size() / 2], latencies.back(), latencies.size());
}

}  // namespace

int main() {
  test_support::TempDir dir;
  if (!dir.ok()) return 1;
  const std::string path = dir.Path("profile.lst");
  dir.Write("profile.lst", std::string(std::size_t{846} * 50, 'p'));
  std::printf("scratch directory %s\n", dir.path().c_str());
  OpenCost(path);
  SaveCost(path);
  WakeLatency(path);
  return 0;
}
