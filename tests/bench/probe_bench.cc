// Peak memory of the door while the caller floods the start-up probe
// (CharacterSet AUTO): as much as the socket takes during the half-second
// wait, beside the same door whose caller only answers. Peak resident size
// (VmHWM) read from /proc while the door runs.
//
// Run: cmake --build <dir> --target probe_bench zbx && <dir>/tests/bench/probe_bench
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct Figures {
  bool ok = false;
  long peak_kb = 0;
  std::size_t flooded = 0;
};

Figures Run(bool flood) {
  Figures f;
  test_support::DoorProcess door;
  if (!door.CopyScreenFiles()) return f;
  door.WriteFile("player.lst",
                 test_support::PlayerRecord("Captain Nova", "Bob Walker"));
  door.WriteFile("door.cfg", "CharacterSet AUTO\r\n");
  if (!door.Start({"-USERNAME", "Bob", "Walker", "-B", "38400", "-P", "1"})) {
    std::fprintf(stderr, "start: %s\n", door.error().c_str());
    return f;
  }
  if (!door.ReadUntil("\x1b[6n", 5000)) return f;
  if (flood) {
    const std::string chunk(65536, 'k');
    const auto until = Clock::now() + std::chrono::milliseconds(700);
    while (Clock::now() < until) {
      pollfd fd{door.caller_fd(), POLLOUT, 0};
      ::poll(&fd, 1, 10);
      const ssize_t n = ::write(door.caller_fd(), chunk.data(), chunk.size());
      if (n > 0) f.flooded += static_cast<std::size_t>(n);
      door.ReadFor(0);
    }
  } else {
    door.Send("\x1b[1;3R");
  }
  door.ReadFor(1500);
  f.peak_kb = PeakKb(door.pid());
  door.Kill(9);
  door.WaitExit(3000);
  f.ok = f.peak_kb > 0;
  return f;
}

}  // namespace

int main() {
  const Figures quiet = Run(false);
  const Figures flood = Run(true);
  if (!quiet.ok || !flood.ok) {
    std::printf("measurement failed\n");
    return 1;
  }
  std::printf("probe: peak resident KB   answered %8ld   flooded %8ld"
              "   (%.1f MB sent)   ratio %.2f\n",
              quiet.peak_kb, flood.peak_kb, flood.flooded / 1e6,
              static_cast<double>(flood.peak_kb) / quiet.peak_kb);
  return 0;
}
