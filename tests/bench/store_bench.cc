// Load and save of profile.lst at 10, 1,000 and 100,000 profiles, and the
// roster lookup in a 100,000-record player.lst: wall time and peak resident
// memory. Each case runs in a child process of its own, so the peak is the
// case's (wait4's ru_maxrss), not the largest so far.
//
//   store_bench            prints one line per case
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/profile_io.h"
#include "data/roster.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  double millis = -1;
  long peak_kib = -1;
};

// Runs `body` in a child; `body` returns the milliseconds it measured.
Result InChild(const std::function<double()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const double millis = body();
    const bool ok = ::write(pipe_fds[1], &millis, sizeof millis) ==
                    static_cast<ssize_t>(sizeof millis);
    _exit(ok ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  Result result;
  double millis = -1;
  if (::read(pipe_fds[0], &millis, sizeof millis) ==
      static_cast<ssize_t>(sizeof millis)) {
    result.millis = millis;
  }
  ::close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    result.peak_kib = usage.ru_maxrss;
  }
  return result;
}

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

void WriteProfiles(int count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 846);
  for (int n = 0; n < count; ++n) {
    profile_record::Encode(test_support::NumberedProfile(n), &bytes);
  }
  test_support::WriteBytes("profile.lst", bytes);
}

double TimeLoad() {
  std::vector<prf> table;
  profile_merge::Seen seen;
  const auto start = Clock::now();
  (void)profile_io::Load("profile.lst", od_platform::SystemClock(), &table,
                         &seen);
  return MillisSince(start);
}

// Loads, makes one edit (an existing profile, or a new one), times the save.
double TimeSave(bool add) {
  std::vector<prf> table;
  profile_merge::Seen seen;
  auto& clock = od_platform::SystemClock();
  (void)profile_io::Load("profile.lst", clock, &table, &seen);
  int count = static_cast<int>(table.size()) - 1;
  if (add) {
    table[static_cast<std::size_t>(count)] = test_support::NumberedProfile(-1);
    ++count;
  } else {
    fixed_text::Assign(table[0].data[0].line, "benchmark edit");
  }
  const auto start = Clock::now();
  (void)profile_io::Save("profile.lst", clock, &table, &count, &seen);
  return MillisSince(start);
}

double TimeRoster() {
  fixed_text::Assign(door_sys_name, "caller 99999");  // the last record
  const auto start = Clock::now();
  r_player_file();
  const double millis = MillisSince(start);
  if (playerfound != 1) std::fprintf(stderr, "roster: caller not found\n");
  return millis;
}

void Print(const char* what, int count, const Result& r) {
  std::printf("%-28s %7d  %10.2f ms  peak %8ld KiB\n", what, count, r.millis,
              r.peak_kib);
}

}  // namespace

int main() {
  test_support::TempDir dir;
  dir.Enter();
  Print("baseline (empty child)", 0, InChild([] { return 0.0; }));
  for (int count : {10, 1000, 100000}) {
    InChild([count] {
      WriteProfiles(count);
      return 0.0;
    });
    Print("profile.lst load", count, InChild(TimeLoad));
    Print("profile.lst save, one edit", count, InChild([] {
            return TimeSave(false);
          }));
    Print("profile.lst save, one added", count, InChild([] {
            return TimeSave(true);
          }));
  }
  InChild([] {
    std::string bytes;
    for (int n = 0; n < 100000; ++n) {
      bytes += test_support::PlayerRecord("Pilot " + std::to_string(n),
                                          "Caller " + std::to_string(n), n);
    }
    test_support::WriteBytes("player.lst", bytes);
    return 0.0;
  });
  Print("player.lst lookup (last)", 100000, InChild(TimeRoster));
  return 0;
}
