// zbx_fixture: game data files for tests and the bundled demo, and a
// stand-in for another node that holds a file locked.
//
//   zbx_fixture demo <dir>                       player.lst, profile.lst
//   zbx_fixture hold <file> shared|exclusive <ms>
//       locks <file>, prints "held" on stdout, keeps the lock for <ms>
//       milliseconds, then exits 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "od_platform.h"
#include "tests/support/game_data.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zbx_fixture demo <dir>\n"
               "       zbx_fixture hold <file> shared|exclusive <ms>\n");
  return 2;
}

int Hold(const std::string& file, const std::string& mode_word, int millis) {
  od_platform::LockMode mode;
  if (mode_word == "shared") {
    mode = od_platform::LockMode::kShared;
  } else if (mode_word == "exclusive") {
    mode = od_platform::LockMode::kExclusive;
  } else {
    return Usage();
  }
  od_platform::LockedFile held;
  if (const od_platform::Status s = od_platform::LockedFile::Open(file, mode, &held);
      !s.ok()) {
    std::fprintf(stderr, "zbx_fixture: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  ::usleep(static_cast<useconds_t>(millis) * 1000);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::strcmp(argv[1], "demo") == 0) {
    if (test_support::WriteDemoData(argv[2])) return 0;
    std::fprintf(stderr, "zbx_fixture: cannot write the demo files in %s\n",
                 argv[2]);
    return 1;
  }
  if (argc == 5 && std::strcmp(argv[1], "hold") == 0) {
    return Hold(argv[2], argv[3], std::atoi(argv[4]));
  }
  return Usage();
}
