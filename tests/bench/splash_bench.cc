// The splash over a real TCP connection, as a caller on a slow line gets
// it: the door's end is its -HANDLE socket, the caller's end has a small
// receive buffer and takes bytes no faster than the stated speed (what a
// telnet-to-modem bridge does). Measured:
//   - lag: from the key to the screen clear that ends the splash, at 2400,
//     9600, 38400 and 115200 bps (anchor: one byte's time on the line), and
//     on a line slower than stated;
//   - CPU: the door's share of a core while the splash runs on a fast link
//     (the reader drains at once), with the bytes per second it sent.
//
//   splash_bench [door binary]     (default: the one built beside it)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/bench/bench_spawn.h"
#include "tests/support/game_data.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Door {
  pid_t pid = -1;
  int caller = -1;
};

// Starts the door in `dir` with its socket on descriptor 3.
Door Start(const std::string& binary, const std::string& dir,
           std::uint32_t bps) {
  Door door;
  int door_fd = -1;
  if (!test_support::TcpPair(&door_fd, &door.caller)) return door;
  const std::string speed = std::to_string(bps);
  // bps 0: a telnet socket whose speed nobody knows (door32.sys says 0).
  door.pid = test_support::SpawnOnHandle3(
      door_fd,
      bps == 0 ? std::vector<std::string>{binary, "-D", "unknown/door32.sys"}
               : std::vector<std::string>{binary, "-HANDLE", "3", "-B", speed,
                                          "-P", "1", "-USERNAME", "Bob",
                                          "Walker", "-TIMELEFT", "30"},
      dir);
  return door;
}

void Stop(Door* door) {
  if (door->pid > 0) {
    ::kill(door->pid, SIGKILL);
    ::waitpid(door->pid, nullptr, 0);
  }
  if (door->caller >= 0) ::close(door->caller);
}

// Reads like a line at `bytes_per_second` (0: as fast as it comes) until
// `done(all bytes so far)` or `limit_s` passes. False on timeout or close.
template <typename Done>
bool Drain(int fd, std::int64_t bytes_per_second, double limit_s,
           std::string* got, Done done) {
  const Clock::time_point start = Clock::now();
  std::int64_t allowed_at_start = static_cast<std::int64_t>(got->size());
  while (SecondsSince(start) < limit_s) {
    std::size_t want = 65536;
    if (bytes_per_second > 0) {
      const std::int64_t allowed =
          allowed_at_start +
          static_cast<std::int64_t>(SecondsSince(start) * bytes_per_second);
      const std::int64_t room =
          allowed - static_cast<std::int64_t>(got->size());
      if (room <= 0) {
        ::usleep(2000);
        continue;
      }
      want = static_cast<std::size_t>(std::min<std::int64_t>(room, 65536));
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[65536];
    const ssize_t n = ::read(fd, buf, want);
    if (n <= 0) return false;
    const std::size_t before = got->size();
    got->append(buf, static_cast<std::size_t>(n));
    if (done(*got, before)) return true;
  }
  return false;
}

bool IsBlock(unsigned char b) {
  return b == 0xB0 || b == 0xB1 || b == 0xB2 || b == 0xDD || b == 0xDE;
}

int Blocks(const std::string& bytes) {
  int n = 0;
  for (unsigned char b : bytes) n += IsBlock(b);
  return n;
}

// Seconds from the key to the screen clear for the title, and to the
// title's last line ("press any key to enter"); -1 when it did not come
// within `limit_s`.
struct Lags {
  double clear = -1;
  double title = -1;
};

Lags Lag(const std::string& binary, const std::string& dir, std::uint32_t bps,
         std::uint32_t line_bps, double limit_s) {
  Door door = Start(binary, dir, bps);
  if (door.pid <= 0) return {};
  const std::int64_t rate = line_bps / 10;
  std::string got;
  // Let the splash run a good while: 300 blocks.
  bool ok = Drain(
      door.caller, rate, 120, &got,
      [](const std::string& all, std::size_t) { return Blocks(all) >= 300; });
  Lags lags;
  if (ok) {
    const std::size_t at_key = got.size();
    const Clock::time_point key = Clock::now();
    ok = ::write(door.caller, " ", 1) == 1;
    if (ok && Drain(door.caller, rate, limit_s, &got,
                    [at_key](const std::string& all, std::size_t) {
                      return all.find('\f', at_key) != std::string::npos;
                    })) {
      lags.clear = SecondsSince(key);
      if (Drain(door.caller, rate, limit_s, &got,
                [at_key](const std::string& all, std::size_t) {
                  return all.find("press any key to enter", at_key) !=
                         std::string::npos;
                })) {
        lags.title = SecondsSince(key);
      }
    }
  }
  Stop(&door);
  return lags;
}

// The door's user+system CPU seconds so far, from /proc.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::size_t pos = close + 2;
  while (pos < line.size()) {
    const std::size_t space = line.find(' ', pos);
    fields.push_back(line.substr(pos, space - pos));
    if (space == std::string::npos) break;
    pos = space + 1;
  }
  // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
  if (fields.size() < 13) return -1;
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

struct CpuFigures {
  double share = -1;  // of one core
  double bytes_per_second = 0;
};

CpuFigures Cpu(const std::string& binary, const std::string& dir,
               std::uint32_t bps, double seconds) {
  CpuFigures f;
  Door door = Start(binary, dir, bps);
  if (door.pid <= 0) return f;
  std::string got;
  // Past start-up and the roster: the splash is drawing.
  if (Drain(door.caller, 0, 10, &got, [](const std::string& all, std::size_t) {
        return Blocks(all) >= 50;
      })) {
    const double cpu_before = CpuSeconds(door.pid);
    const std::size_t bytes_before = got.size();
    const Clock::time_point start = Clock::now();
    Drain(door.caller, 0, seconds, &got,
          [](const std::string&, std::size_t) { return false; });
    const double wall = SecondsSince(start);
    const double cpu_after = CpuSeconds(door.pid);
    if (cpu_before >= 0 && cpu_after >= 0) {
      f.share = (cpu_after - cpu_before) / wall;
      f.bytes_per_second =
          static_cast<double>(got.size() - bytes_before) / wall;
    }
  }
  Stop(&door);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : ZBX_DOOR_BINARY;
  test_support::TempDir dir;
  for (const char* art : {"propen.ans", "profile.ans", "pr.ans", "prhelp.ans",
                          "prline.ans", "prline2.ans"}) {
    const std::string bytes =
        test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) + "/assets/" + art);
    dir.Write(art, bytes);
  }
  dir.Write("player.lst",
            test_support::PlayerRecord("Captain Nova", "Bob Walker"));
  dir.Write("profile.lst", "");
  ::mkdir(dir.Path("unknown").c_str(), 0755);
  // Apart, or the other runs would find it and take its speed.
  dir.Write("unknown/door32.sys",
            "2\r\n3\r\n0\r\nBench BBS\r\n1\r\nBob Walker\r\n"
            "Bob Walker\r\n10\r\n30\r\n1\r\n1\r\n");
  std::signal(SIGPIPE, SIG_IGN);

  std::printf(
      "splash over TCP, reader at the stated speed, 2 KB receive "
      "buffer\n");
  std::printf("%8s %14s %16s %8s\n", "bps", "key->clear s", "one byte ms",
              "ratio");
  for (std::uint32_t bps : {2400u, 9600u, 38400u, 115200u}) {
    const double byte_ms = 10000.0 / bps;
    const double lag = Lag(binary, dir.path(), bps, bps, 120).clear;
    if (lag < 0) {
      std::printf("%8u %14s %16.2f\n", bps, "> 120", byte_ms);
    } else {
      std::printf("%8u %14.3f %16.2f %8.0f\n", bps, lag, byte_ms,
                  lag * 1000 / byte_ms);
    }
  }
  // A line slower than the door was told (a modem behind a telnet
  // bridge): the door must find the line's speed itself.
  // Whole title: against the same line stated truly (the anchor), which
  // shows whether the measured pace keeps the line busy.
  std::printf("\nstated above the line's speed (title: to its last line)\n");
  std::printf("%8s %8s %14s %16s %8s %9s %11s\n", "stated", "line",
              "key->clear s", "one byte ms", "ratio", "title s",
              "/as stated");
  const struct {
    std::uint32_t stated, line;
  } slower[] = {{9600, 9600},   {38400, 9600},  {2400, 2400},
                {38400, 2400},  {115200, 2400}, {0, 2400}};
  double as_stated = -1;
  for (const auto& c : slower) {
    const double byte_ms = 10000.0 / c.line;
    const Lags lags = Lag(binary, dir.path(), c.stated, c.line, 120);
    if (c.stated == c.line) as_stated = lags.title;
    const std::string stated = c.stated ? std::to_string(c.stated) : "(none)";
    if (lags.clear < 0 || lags.title < 0) {
      std::printf("%8s %8u %14s %16.2f\n", stated.c_str(), c.line, "> 120",
                  byte_ms);
    } else {
      std::printf("%8s %8u %14.3f %16.2f %8.0f %9.2f %11.2f\n",
                  stated.c_str(), c.line, lags.clear, byte_ms,
                  lags.clear * 1000 / byte_ms, lags.title,
                  as_stated > 0 ? lags.title / as_stated : 0.0);
    }
  }
  std::printf("\nsplash CPU on a fast link (reader drains at once), 3 s\n");
  std::printf("%10s %12s %14s\n", "-B", "core share", "bytes/s sent");
  for (std::uint32_t bps : {2400u, 38400u, 115200u, 0u}) {
    const CpuFigures f = Cpu(binary, dir.path(), bps, 3);
    std::printf("%10s %11.1f%% %14.0f\n",
                bps ? std::to_string(bps).c_str() : "(none)", f.share * 100,
                f.bytes_per_second);
  }
  return 0;
}
