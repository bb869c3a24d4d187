// The store at its edges, each beside its anchor in the same run:
//  - loading a profile.lst that is a link to nothing, and one in a removed
//    directory, against loading a normal store of 1,000 profiles (the time
//    before the profile screen can show);
//  - zbx-profiles import's peak memory for a file padded with 60 MB of
//    comment lines, against the same 1,000 profiles unpadded.
//
//   store_edges_bench            prints one line per case and the ratios
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/profile_io.h"
#include "tests/support/game_data.h"
#include "tools/profiles/profile_formats.h"

namespace {

using Clock = std::chrono::steady_clock;

double LoadMillis() {
  std::vector<prf> table;
  profile_merge::Seen seen;
  const auto start = Clock::now();
  (void)profile_io::Load("profile.lst", od_platform::SystemClock(), &table,
                         &seen);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// zbx-profiles import `file` into a fresh store in `dir`: its peak
// resident memory in KiB (wait4's ru_maxrss), -1 when it failed.
long ImportPeakKib(const std::string& dir, const std::string& file) {
  test_support::WriteBytes(dir + "/profile.lst", "");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execl(ZBX_PROFILES_BINARY, ZBX_PROFILES_BINARY, "-d", dir.c_str(),
            "import", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  test_support::TempDir dir;
  dir.Enter();
  std::vector<prf> store;
  for (int n = 0; n < 1000; ++n) store.push_back(test_support::NumberedProfile(n));
  test_support::WriteBytes("profile.lst", test_support::ProfileBytes(store));

  const double normal = LoadMillis();
  std::printf("%-40s %10.2f ms\n", "load, 1,000 profiles (anchor)", normal);
  ::unlink("profile.lst");
  ::symlink("/nonexistent/profile.lst", "profile.lst");
  const double dangling = LoadMillis();
  std::printf("%-40s %10.2f ms  (%.2fx the anchor)\n",
              "load, a link to nothing", dangling, dangling / normal);
  const std::string gone = dir.Sub("gone");
  if (::chdir(gone.c_str()) == 0 && ::rmdir(gone.c_str()) == 0) {
    const double removed = LoadMillis();
    std::printf("%-40s %10.2f ms  (%.2fx the anchor)\n",
                "load, in a removed directory", removed, removed / normal);
  }
  if (::chdir(dir.path().c_str()) != 0) return 1;

  const std::string plain = profiles_tool::ExportText(store);
  std::string padded;
  const std::string comment = "# " + std::string(98, '-') + "\n";
  const std::size_t lines = 60'000'000 / comment.size();
  padded.reserve(plain.size() + lines * comment.size());
  for (std::size_t k = 0; k < lines / 2; ++k) padded += comment;
  padded += plain;
  for (std::size_t k = 0; k < lines / 2; ++k) padded += comment;
  test_support::WriteBytes(dir.Path("plain.txt"), plain);
  test_support::WriteBytes(dir.Path("padded.txt"), padded);
  std::string().swap(padded);
  const std::string door = dir.Sub("door");
  const long anchor = ImportPeakKib(door, dir.Path("plain.txt"));
  const long big = ImportPeakKib(door, dir.Path("padded.txt"));
  std::printf("%-40s %10ld KiB (%zu bytes of input)\n",
              "import peak, 1,000 profiles (anchor)", anchor, plain.size());
  std::printf("%-40s %10ld KiB  (%.2fx the anchor)\n",
              "import peak, the same + 60 MB comments", big,
              static_cast<double>(big) / static_cast<double>(anchor));
  return 0;
}
