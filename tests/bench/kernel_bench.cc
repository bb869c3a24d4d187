// What od_kernel() costs per record: the roster lookup of the last of
// 100,000 players with the kit running on a socket caller, against reading
// player.lst and finding the same name in it with memmem (the anchor; also
// shown: the same read with each record's name compared). Two ways:
//   - in the door: the door binary's time from start to the splash's screen
//     clear, less the same with a one-player roster (start-up alone),
//     against a C program started the same way that reads the file,
//     memmems the name and writes one byte (tests/bench/lookup_anchor.c),
//     less its own time on the one-player roster;
//   - in process: r_player_file() with the kit started on a socket pair.
// Each figure is the median of 15 runs; the file is in the page cache.
//
//   kernel_bench [door binary]     (default: the one built beside it; the
//                                  in-process figures are always this tree's)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/player_record.h"
#include "data/roster.h"
#include "fixed_text.h"
#include "kit/session/kernel.h"
#include "kit/session/kit_state.h"
#include "kit/session/limits.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "tests/bench/bench_spawn.h"
#include "tests/support/game_data.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 100000;
constexpr int kRuns = 15;
const char kLast[] = "Caller 99999";

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The anchor: the whole file read, then every record's BBS name compared.
double ReadAndScan() {
  const auto start = Clock::now();
  std::string bytes;
  const int fd = ::open("player.lst", O_RDONLY);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (ssize_t n = 1; n > 0 && got<bytes.size(); got += n> 0 ? n : 0) {
      n = ::read(fd, bytes.data() + got, bytes.size() - got);
    }
    bytes.resize(got);
  }
  if (fd >= 0) ::close(fd);
  const auto all = std::as_bytes(std::span<const char>(bytes));
  int found = -1;
  for (std::size_t k = 0; k + player_record::kRecordSize <= bytes.size();
       k += player_record::kRecordSize) {
    if (fixed_text::EqualIgnoringAsciiCase(
            kLast, player_record::BbsName(
                       all.subspan(k, player_record::kRecordSize)))) {
      found = static_cast<int>(k / player_record::kRecordSize);
      break;
    }
  }
  const double ms = MillisSince(start);
  if (found != kPlayers - 1) std::fprintf(stderr, "anchor: not found\n");
  return ms;
}

// The lookup's anchor: the file read into memory as it is and the name
// found with memmem, as a minimal C program would.
double ReadAndMemmem() {
  const auto start = Clock::now();
  const int fd = ::open("player.lst", O_RDONLY);
  struct stat st;
  char* bytes = nullptr;
  std::size_t got = 0;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    bytes = static_cast<char*>(std::malloc(size));
    while (bytes != nullptr && got < size) {
      const ssize_t n = ::read(fd, bytes + got, size - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  if (fd >= 0) ::close(fd);
  const void* at = bytes ? ::memmem(bytes, got, kLast, sizeof kLast - 1)
                         : nullptr;
  const bool found =
      at != nullptr && (static_cast<const char*>(at) - bytes) /
                               player_record::kRecordSize ==
                           kPlayers - 1;
  std::free(bytes);
  const double ms = MillisSince(start);
  if (!found) std::fprintf(stderr, "memmem anchor: not found\n");
  return ms;
}

// r_player_file() with the kit running: a socket caller, the limits on.
double InProcess(bool kit_running) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  std::string err;
  kit::Session& s = kit::ODSession();
  s.transport = kit::OpenHandleTransport(fds[0], &err);
  od_control.user_timelimit = 60;
  od_control.od_inactivity = 200;
  s.duties = kit::ODKernelDuties();
  kit::ODState().started = kit_running;
  kit::ODStartLimits();
  fixed_text::Assign(door_sys_name, kLast);
  const auto start = Clock::now();
  r_player_file();
  const double ms = MillisSince(start);
  if (playerfound != 1) std::fprintf(stderr, "in process: not found\n");
  kit::ODState().started = false;
  s.transport.reset();
  ::close(fds[0]);
  ::close(fds[1]);
  return ms;
}

// Milliseconds from starting `argv` (its socket on descriptor 3) until
// `done` holds for what came on it.
template <typename Done>
double StartToOutput(const std::vector<std::string>& args, Done done) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  Clock::time_point start;
  const pid_t pid = test_support::SpawnOnHandle3(fds[0], args, "", &start);
  double ms = -1;
  std::string got;
  while (MillisSince(start) < 10000) {
    pollfd p{fds[1], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fds[1], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (done(got)) {
      ms = MillisSince(start);
      break;
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(fds[1]);
  return ms;
}

// The door, to the splash's first screen clear.
double DoorToSplash(const std::string& binary) {
  return StartToOutput({binary, "-HANDLE", "3", "-B", "115200", "-P", "1",
                        "-USERNAME", "Caller", "99999"},
                       [](const std::string& got) {
                         return got.find('\f') != std::string::npos;
                       });
}

// The anchor started the same way, to its one byte.
double AnchorToByte() {
  return StartToOutput({ZBX_LOOKUP_ANCHOR, kLast},
                       [](const std::string& got) { return !got.empty(); });
}

// The last `players` of the 100,000: the caller is always the last one.
void WriteRoster(int players) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(players) * player_record::kRecordSize);
  for (int n = kPlayers - players; n < kPlayers; ++n) {
    bytes += test_support::PlayerRecord("Pilot " + std::to_string(n),
                                        "Caller " + std::to_string(n), n);
  }
  test_support::WriteBytes("player.lst", bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : ZBX_DOOR_BINARY;
  std::signal(SIGPIPE, SIG_IGN);
  test_support::TempDir dir;
  dir.Enter();
  test_support::WriteBytes("profile.lst", "");

  WriteRoster(1);  // the caller alone: start-up without the long lookup
  std::vector<double> startup, anchor_startup;
  for (int k = 0; k < kRuns; ++k) {
    startup.push_back(DoorToSplash(binary));
    anchor_startup.push_back(AnchorToByte());
  }
  WriteRoster(kPlayers);
  std::vector<double> door, anchor_process, anchor, scan, kit_on, kit_off;
  for (int k = 0; k < kRuns; ++k) {
    door.push_back(DoorToSplash(binary));
    anchor_process.push_back(AnchorToByte());
    anchor.push_back(ReadAndMemmem());
    scan.push_back(ReadAndScan());
    kit_on.push_back(InProcess(true));
    kit_off.push_back(InProcess(false));
  }
  const double a = Median(anchor);
  const double in_door = Median(door) - Median(startup);
  // The door's own process against the anchor's: both pay a fresh
  // process's first touch of 40 MB, which a warm one does not.
  const double a_process = Median(anchor_process) - Median(anchor_startup);
  std::printf("lookup of the last of %d players (median of %d)\n", kPlayers,
              kRuns);
  std::printf("in process, against the anchor in this process:\n");
  std::printf("%-44s %9.2f ms\n", "read the file, memmem the name (anchor)",
              a);
  std::printf("%-44s %9.2f ms  %5.2fx\n", "read the file, compare each record",
              Median(scan), Median(scan) / a);
  std::printf("%-44s %9.2f ms  %5.2fx\n", "r_player_file, kit on a socket",
              Median(kit_on), Median(kit_on) / a);
  std::printf("%-44s %9.2f ms  %5.2fx\n", "r_player_file, kit not started",
              Median(kit_off), Median(kit_off) / a);
  std::printf("started as a process, less its start-up:\n");
  std::printf("%-44s %9.2f ms\n", "C program: read, memmem, one byte (anchor)",
              a_process);
  std::printf("%-44s %9.2f ms  %5.2fx\n", "the door, to the splash's clear",
              in_door, in_door / a_process);
  std::printf("%-44s %9.2f ms  %5.2fx\n",
              "the door against the in-process anchor", in_door, in_door / a);
  std::printf("(start-up alone: the door %.2f ms, the C program %.2f ms)\n",
              Median(startup), Median(anchor_startup));
  return 0;
}
