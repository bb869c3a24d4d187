// Saves of a large profile.lst: 32 nodes saving at once against the same 32
// saves one after another (the anchor, in the same run), and the peak memory
// of a load and save of n profiles against the file's size.
//
//   save_bench [profiles [memory]]   default 100000; "memory": the peak only
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/profile_io.h"
#include "fixed_text.h"
#include "tests/support/game_data.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNodes = 32;
constexpr char kFile[] = "profile.lst";

void WriteProfiles(int count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 846);
  for (int n = 0; n < count; ++n) {
    profile_record::Encode(test_support::NumberedProfile(n), &bytes);
  }
  test_support::WriteBytes(kFile, bytes);
}

long FileBytes() {
  struct stat st {};
  return ::stat(kFile, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct Node {
  pid_t pid = -1;
  int go = -1;    // parent writes a byte: save now
  int done = -1;  // child writes its status byte after loading, then saving
};

// A node loads, edits profile `number`, says it is ready, waits for its go,
// saves and reports the outcome ('s' saved, 'b' busy, 'f' failed).
Node StartNode(int number) {
  int go[2], done[2];
  if (::pipe(go) != 0 || ::pipe(done) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(go[1]);
    ::close(done[0]);
    std::vector<prf> table;
    profile_merge::Seen seen;
    auto& clock = od_platform::SystemClock();
    char byte = profile_io::Load(kFile, clock, &table, &seen) ==
                        profile_io::LoadStatus::kLoaded
                    ? 'r'
                    : 'f';
    int count = static_cast<int>(table.size()) - 1;
    fixed_text::Assign(table[static_cast<std::size_t>(number)].data[0].line,
                       "saved by node " + std::to_string(number));
    if (::write(done[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) {
      _exit(1);
    }
    const od_platform::Status saved =
        profile_io::Save(kFile, clock, &table, &count, &seen);
    byte = saved.ok()                                      ? 's'
           : saved.code() == od_platform::StatusCode::kBusy ? 'b'
                                                            : 'f';
    _exit(::write(done[1], &byte, 1) == 1 ? 0 : 1);
  }
  ::close(go[0]);
  ::close(done[1]);
  return Node{pid, go[1], done[0]};
}

char Await(const Node& node) {
  char byte = '?';
  if (::read(node.done, &byte, 1) != 1) byte = '?';
  return byte;
}

struct Round {
  double millis = 0;
  int saved = 0;
};

// All nodes loaded first; then the saves, all at once or one by one.
Round SaveRound(bool at_once) {
  std::vector<Node> nodes;
  for (int n = 0; n < kNodes; ++n) {
    nodes.push_back(StartNode(n));
    if (Await(nodes.back()) != 'r') std::fprintf(stderr, "load failed\n");
  }
  Round round;
  const auto start = Clock::now();
  const char go = 'g';
  for (Node& node : nodes) {
    if (::write(node.go, &go, 1) != 1) std::exit(1);
    if (!at_once) round.saved += Await(node) == 's';
  }
  if (at_once) {
    for (Node& node : nodes) round.saved += Await(node) == 's';
  }
  round.millis =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (Node& node : nodes) {
    ::waitpid(node.pid, nullptr, 0);
    ::close(node.go);
    ::close(node.done);
  }
  return round;
}

// Peak resident memory of a child that loads and saves one edit.
long SavePeakKib() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<prf> table;
    profile_merge::Seen seen;
    auto& clock = od_platform::SystemClock();
    if (profile_io::Load(kFile, clock, &table, &seen) !=
        profile_io::LoadStatus::kLoaded) {
      _exit(1);
    }
    int count = static_cast<int>(table.size()) - 1;
    table[static_cast<std::size_t>(count)] = test_support::NumberedProfile(-1);
    ++count;
    _exit(profile_io::Save(kFile, clock, &table, &count, &seen).ok()
              ? 0
              : 2);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

// Peak of a child that does nothing: what the process costs by itself.
long EmptyPeakKib() {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(0);
  struct rusage usage {};
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int profiles = argc > 1 ? std::atoi(argv[1]) : 100000;
  test_support::TempDir dir;
  dir.Enter();
  WriteProfiles(profiles);
  const long file_kib = FileBytes() / 1024;

  const long empty = EmptyPeakKib();
  const long peak = SavePeakKib();
  std::printf("profiles %d, file %ld KiB\n", profiles, file_kib);
  std::printf(
      "save peak %ld KiB, empty process %ld KiB: (peak - empty) / "
      "file = %.2f\n",
      peak, empty,
      static_cast<double>(peak - empty) / static_cast<double>(file_kib));
  if (argc > 2 && std::string(argv[2]) == "memory") return 0;

  WriteProfiles(profiles);
  const Round alone = SaveRound(/*at_once=*/false);
  WriteProfiles(profiles);
  const Round together = SaveRound(/*at_once=*/true);
  std::printf("%d saves one after another %9.1f ms (%d saved)\n", kNodes,
              alone.millis, alone.saved);
  std::printf("%d saves at once           %9.1f ms (%d saved)\n", kNodes,
              together.millis, together.saved);
  std::printf("at once / one after another = %.2f\n",
              together.millis / alone.millis);
  return 0;
}
