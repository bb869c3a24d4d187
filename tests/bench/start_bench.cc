// Start to first byte: the door started by a BBS for a caller on an
// inherited socket, with its drop file found by the directory search (-D
// names the node directory, the caller's DORINFO1.DEF is there), against a
// C program that writes one byte to the same kind of socket (the anchor),
// started the same way, in the same run. Each figure is the median of 101
// runs, alternating. Where strace is installed, one traced run counts the
// directory reads and the stats the door makes before its first write.
//
//   start_bench [door binary...]  (default: the one built beside it; more
//                                 than one, e.g. before and after a change,
//                                 are run in turn in the same loop)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bench/bench_spawn.h"
#include "tests/support/game_data.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 101;
constexpr const char kStrace[] = "/usr/bin/strace";

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Microseconds from fork to the first byte on the caller's end; -1 when
// none came within 5 s. `argv` runs with the door's end as descriptor 3.
double FirstByteUs(const std::vector<std::string>& args) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  Clock::time_point start;
  const pid_t pid = test_support::SpawnOnHandle3(fds[0], args, "", &start);
  double us = -1;
  pollfd p{fds[1], POLLIN, 0};
  char byte = 0;
  if (::poll(&p, 1, 5000) == 1 && ::read(fds[1], &byte, 1) == 1) {
    us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(fds[1]);
  return us;
}

// The door's system calls before its first write to descriptor 3, counted
// by kind from one run under strace.
void CountCallsBeforeFirstWrite(const std::vector<std::string>& door) {
  if (::access(kStrace, X_OK) != 0) {
    std::printf("(strace not installed: system calls not counted)\n");
    return;
  }
  std::vector<std::string> args = {kStrace, "-f", "-o", "start_bench.strace"};
  args.insert(args.end(), door.begin(), door.end());
  (void)FirstByteUs(args);
  std::ifstream in("start_bench.strace");
  int dir_reads = 0, stats = 0, opens = 0, total = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string pid, call;
    words >> pid >> call;
    if (call.starts_with("write(3,") || call.starts_with("sendto(3,") ||
        call.starts_with("writev(3,")) {
      break;
    }
    ++total;
    if (call.starts_with("getdents")) ++dir_reads;
    if (call.starts_with("newfstatat(") || call.starts_with("stat(") ||
        call.starts_with("lstat(") || call.starts_with("statx(") ||
        call.starts_with("fstat(")) {
      ++stats;
    }
    if (call.starts_with("openat(") || call.starts_with("open(")) ++opens;
  }
  std::printf("before the first write: %d system calls, %d directory reads, "
              "%d stats, %d opens\n",
              total, dir_reads, stats, opens);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> binaries;
  for (int i = 1; i < argc; ++i) {
    char whole[PATH_MAX];
    binaries.push_back(::realpath(argv[i], whole) ? whole : argv[i]);
  }
  if (binaries.empty()) binaries.push_back(ZBX_DOOR_BINARY);
  std::signal(SIGPIPE, SIG_IGN);
  test_support::TempDir dir;
  dir.Enter();
  test_support::WriteBytes("player.lst",
                           test_support::PlayerRecord("Captain Nova", "Bob Walker"));
  test_support::WriteBytes("profile.lst", "");
  ::mkdir("node1", 0755);
  test_support::WriteBytes(
      "node1/DORINFO1.DEF",
      "Bench BBS\r\nSam\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nBOB\r\n"
      "WALKER\r\nNowhere\r\n1\r\n100\r\n60\r\n-1\r\n");
  const auto door = [](const std::string& binary) {
    return std::vector<std::string>{binary, "-HANDLE", "3", "-D", "node1"};
  };
  const std::vector<std::string> anchor = {ZBX_FIRST_BYTE_ANCHOR};

  std::vector<double> anchor_us;
  std::vector<std::vector<double>> door_us(binaries.size());
  for (int k = 0; k < kRuns; ++k) {
    anchor_us.push_back(FirstByteUs(anchor));
    for (std::size_t b = 0; b < binaries.size(); ++b) {
      door_us[b].push_back(FirstByteUs(door(binaries[b])));
    }
  }
  const double a = Median(anchor_us);
  std::printf("start to first byte on the socket (median of %d)\n", kRuns);
  std::printf("%-44s %9.0f us\n", "one byte from a C program (anchor)", a);
  for (std::size_t b = 0; b < binaries.size(); ++b) {
    if (std::count(door_us[b].begin(), door_us[b].end(), -1.0) > 0) {
      std::fprintf(stderr, "%s sent nothing within 5 s\n", binaries[b].c_str());
      return 1;
    }
    const double d = Median(door_us[b]);
    std::printf("%s\n", binaries[b].c_str());
    std::printf("%-44s %9.0f us  %5.2fx\n", "  the door, drop file found by search",
                d, d / a);
    CountCallsBeforeFirstWrite(door(binaries[b]));
  }
  return 0;
}
