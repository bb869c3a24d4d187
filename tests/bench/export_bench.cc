// zbx-profiles export --html (with and without the art) and --ans over
// 1,000 and 10,000 profiles: wall time, output size and peak resident
// memory, beside the plain text export of the same store as the anchor.
// Each case runs in a child process of its own (wait4's ru_maxrss), best
// of five runs.
//
//   export_bench           prints one line per case
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_data.h"
#include "tests/support/temp_dir.h"
#include "tools/profiles/profiles_cli.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  double millis = -1;
  double bytes = -1;
  long peak_kib = -1;
};

// Runs the export `args` in a child, five times; the fastest run counts.
Result InChild(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    double best[2] = {1e300, 0};
    for (int run = 0; run < 5; ++run) {
      std::ostringstream out, err;
      const auto start = Clock::now();
      const int status = profiles_tool::RunProfilesTool(args, out, err, false);
      const double millis =
          std::chrono::duration<double, std::milli>(Clock::now() - start)
              .count();
      if (status != 0) _exit(1);
      best[0] = std::min(best[0], millis);
      best[1] = static_cast<double>(out.str().size());
    }
    const bool ok = ::write(pipe_fds[1], best, sizeof best) ==
                    static_cast<ssize_t>(sizeof best);
    _exit(ok ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  Result result;
  double best[2];
  if (::read(pipe_fds[0], best, sizeof best) ==
      static_cast<ssize_t>(sizeof best)) {
    result.millis = best[0];
    result.bytes = best[1];
  }
  ::close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    result.peak_kib = usage.ru_maxrss;
  }
  return result;
}

// Profiles as callers write them: every line filled, some colour markup.
void WriteProfiles(int count) {
  std::string bytes;
  for (int n = 0; n < count; ++n) {
    prf record =
        test_support::NumberedProfile(n, n % 3 ? "" : " `bright red`!");
    profile_record::Encode(record, &bytes);
  }
  test_support::WriteBytes("profile.lst", bytes);
}

void Print(const char* what, int count, const Result& r, const Result& anchor) {
  std::printf(
      "%-26s %6d  %9.2f ms (%5.1fx text)  %10.0f bytes (%4.1fx)  "
      "peak %7ld KiB\n",
      what, count, r.millis, r.millis / anchor.millis, r.bytes,
      r.bytes / anchor.bytes, r.peak_kib);
}

}  // namespace

int main() {
  test_support::TempDir dir;
  dir.Enter();
  if (!dir.Write("profile.ans",
                 test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                                         "/assets/profile.ans"))) {
    std::fprintf(stderr, "no profile.ans\n");
    return 1;
  }
  for (int count : {1000, 10000}) {
    WriteProfiles(count);
    const Result text = InChild({"export"});
    Print("export (text, anchor)", count, text, text);
    Print("export --html", count, InChild({"export", "--html"}), text);
    Print("export --html --with-art", count,
          InChild({"export", "--html", "--with-art"}), text);
    Print("export --ans (all)", count,
          InChild({"export", "--ans", "--count", std::to_string(count)}), text);
  }
  return 0;
}
