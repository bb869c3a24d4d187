// Bytes the caller pays for on the profile screens, through the real door on
// a socket: a page flip between two stored profiles, and the first 1,000
// blocks of the splash, for an ANSI and an AVATAR caller. Also how quickly
// the splash gives way to a key (what the kit had queued by then).
//
// Run: cmake --build <dir> --target page_bench zbx && <dir>/tests/bench/page_bench
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/bench/bench_caller.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  bool ok = false;
  std::size_t splash_1000 = 0;  // bytes up to and including block 1,000
  std::size_t after_key = 0;    // splash bytes that came after the key
  double key_to_title_ms = 0;
  std::size_t flip_forward = 0;  // profile 0 -> 1
  std::size_t flip_back = 0;     // profile 1 -> 0
};

bool IsBlock(unsigned char b) {
  return b == 0xB0 || b == 0xB1 || b == 0xB2 || b == 0xDD || b == 0xDE;
}

// Where the title screen starts: its file as it stands, or, where it went
// through the frame, the screen clear before it (the last form feed ahead
// of its text that is no argument of an AVATAR goto, colour or repeat).
std::size_t TitleStart(const std::string& out, std::size_t first_ff) {
  const std::size_t raw = out.find("\x1b[0m\x1b[2J", first_ff);
  if (raw != std::string::npos) return raw;
  const std::size_t text = out.find("press any key to enter", first_ff);
  if (text == std::string::npos) return std::string::npos;
  auto at = [&](std::size_t k, std::size_t back) {
    return k >= back ? static_cast<unsigned char>(out[k - back]) : 0;
  };
  for (std::size_t k = text; k > first_ff; --k) {
    if (out[k] != '\f') continue;
    const bool argument = (at(k, 2) == 0x16 && (at(k, 1) == 0x08 ||
                                                at(k, 1) == 0x01)) ||
                          (at(k, 3) == 0x16 && at(k, 2) == 0x08) ||
                          at(k, 2) == 0x19;
    if (!argument) return k;
  }
  return std::string::npos;
}

// Collects until the door has been quiet for 200 ms; bytes that came.
std::size_t Quiet(test_support::DoorProcess& door) {
  const std::size_t before = door.output().size();
  for (int k = 0; k < 50 && !door.ReadFor(200).empty(); ++k) {
  }
  return door.output().size() - before;
}

Figures Measure(bool avatar) {
  Figures f;
  test_support::DoorProcess door;
  if (!door.CopyScreenFiles()) return f;
  const std::vector<prf> demo = test_support::DemoProfiles();
  if (demo.size() < 2) return f;
  door.WriteFile("profile.lst", test_support::ProfileBytes({demo[0], demo[1]}));
  if (!test_support::StartBenchCaller(door, avatar)) return f;
  // The splash: let it run well past 1,000 blocks, then press a key.
  auto count_blocks = [&] {
    int n = 0;
    const std::string& out = door.output();
    for (std::size_t k = 0; k < out.size(); ++k) {
      if (IsBlock(out[k])) ++n;
    }
    return n;
  };
  if (!door.WaitFor([&] { return count_blocks() > 1500; }, 10'000)) {
    std::fprintf(stderr, "no splash: %zu bytes, %s %s\n", door.output().size(),
                 test_support::Describe(door.WaitExit(100)).c_str(),
                 door.StdoutLog().c_str());
    return f;
  }
  const std::size_t at_key = door.output().size();
  const Clock::time_point sent = Clock::now();
  door.Send(" ");
  if (!door.ReadUntil("press any key to enter", 10'000)) {
    std::fprintf(stderr, "no title screen\n");
    return f;
  }
  f.key_to_title_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  const std::string& out = door.output();
  // The splash runs from the first screen clear (nothing before it holds a
  // 12) to the title screen file. An AVATAR goto may carry a 12 as its row,
  // so later form feeds are not looked for.
  const std::size_t first_ff = out.find('\f');
  const std::size_t title = TitleStart(out, first_ff);
  if (first_ff == std::string::npos || title == std::string::npos) return f;
  f.after_key = title > at_key ? title - at_key : 0;
  int blocks = 0;
  for (std::size_t k = first_ff + 1; k < title; ++k) {
    if (IsBlock(out[k]) && ++blocks == 1000) {
      f.splash_1000 = k - first_ff;  // from the byte after the form feed
      break;
    }
  }
  door.Send(" ");
  Quiet(door);
  door.Send("\x1b[C");  // the sample -> profile 1
  Quiet(door);
  door.Send("\x1b[D");  // profile 1 -> profile 0
  f.flip_back = Quiet(door);
  door.Send("\x1b[C");  // profile 0 -> profile 1
  f.flip_forward = Quiet(door);
  door.Send("q");
  door.WaitExit(5000);
  f.ok = f.splash_1000 > 0 && f.flip_back > 0 && f.flip_forward > 0;
  if (!f.ok) {
    std::fprintf(stderr, "splash %zu, flips %zu %zu\n", f.splash_1000,
                 f.flip_back, f.flip_forward);
  }
  return f;
}

}  // namespace

int main() {
  std::printf("%-7s %12s %10s %10s %14s %14s\n", "caller", "1000 blocks",
              "per block", "flip 0->1", "flip 1->0", "key->title ms");
  int failures = 0;
  for (bool avatar : {false, true}) {
    const Figures f = Measure(avatar);
    if (!f.ok) {
      std::printf("%-7s measurement failed\n", avatar ? "AVATAR" : "ANSI");
      ++failures;
      continue;
    }
    std::printf("%-7s %12zu %10.2f %10zu %14zu %14.1f\n",
                avatar ? "AVATAR" : "ANSI", f.splash_1000,
                f.splash_1000 / 1000.0, f.flip_forward, f.flip_back,
                f.key_to_title_ms);
    std::printf("        splash bytes still sent after the key: %zu\n",
                f.after_key);
  }
  return failures == 0 ? 0 : 1;
}
