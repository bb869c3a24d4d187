// Bytes of a whole browsing session through the real door on a socket,
// beside its bound: page through 30 profiles with colour markup, open the
// editor, type 3 lines, save. The bound is, for each screen the caller is
// shown (after every key), the any-order bound from the screen before
// (screen_bounds.h), summed; screen files count as the screen they make.
// ANSI and AVATAR.
//
// Run: cmake --build <dir> --target session_bench zbx &&
// <dir>/tests/bench/session_bench
#include <cstdio>
#include <string>
#include <vector>

#include "kit/screen/screen_model.h"
#include "tests/bench/bench_caller.h"
#include "tests/bench/screen_bounds.h"
#include "tests/support/bbs_links.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using test_support::bounds::AnyOrderBound;

std::vector<prf> Profiles() {
  std::vector<prf> records;
  const char* kWords[] = {"`bright red`", "`cyan`", "`bright yellow`",
                          "`green`", "`white`", "`bright magenta`"};
  for (int p = 0; p < 30; ++p) {
    std::vector<std::string> lines;
    for (int i = 0; i < 16; ++i) {
      if ((i + p) % 5 == 4) {
        lines.push_back("");
        continue;
      }
      std::string line = std::string(kWords[(i + p) % 6]) + "Pilot " +
                         std::to_string(p) + kWords[(i * 7 + p) % 6] +
                         " flew line " + std::to_string(i);
      line += std::string(static_cast<std::size_t>((i * 3 + p) % 17), '.');
      lines.push_back(line);
    }
    records.push_back(
        test_support::MakeProfile("Pilot number " + std::to_string(p), lines));
  }
  return records;
}

struct Phase {
  const char* name;
  std::size_t ours = 0;
  long bound = 0;
};

bool Measure(bool avatar, std::vector<Phase>* phases) {
  test_support::DoorProcess door;
  if (!door.CopyScreenFiles()) return false;
  door.WriteFile("profile.lst", test_support::ProfileBytes(Profiles()));
  if (!test_support::StartBenchCaller(door, avatar)) return false;
  if (!test_support::ToProfileScreen(door)) return false;
  door.WaitQuiet(200);
  test_support::CallerView view(door, avatar);
  const kit::ScreenModel& screen = view.screen();
  view.CatchUp();
  const test_support::bounds::Codes codes{avatar, false};
  // One key: what it cost and its bound.
  auto key = [&](const std::string& keys, Phase* phase) {
    kit::ScreenModel before;
    before.CopyScreen(screen);
    const std::size_t from = door.output().size();
    door.Send(keys);
    door.WaitQuiet(150);
    phase->ours += door.output().size() - from;
    view.CatchUp();
    phase->bound += AnyOrderBound(codes, before, screen);
  };
  Phase browse{"browse 30 profiles"};
  for (int i = 0; i < 30; ++i) key("\x1b[C", &browse);
  Phase open{"open the editor"};
  key("C", &open);
  Phase type{"type 3 lines"};
  for (const char* line :
       {"First line of my own profile.", "A second one, with spaces.",
        "And a third to end."}) {
    key("x", &type);
    for (const char* c = line; *c != '\0'; ++c) key(std::string(1, *c), &type);
    key("\r", &type);
  }
  Phase save{"save"};
  key("Q", &save);
  *phases = {browse, open, type, save};
  door.Send("q");
  door.WaitExit(5000);
  return true;
}

}  // namespace

int main() {
  int failures = 0;
  for (bool avatar : {false, true}) {
    const char* kind = avatar ? "AVATAR" : "ANSI";
    std::vector<Phase> phases;
    if (!Measure(avatar, &phases)) {
      std::printf("%s: measurement failed\n", kind);
      ++failures;
      continue;
    }
    std::printf("\n%s: session bytes\n%-24s %8s %8s %8s\n", kind, "phase",
                "ours", "bound", "/bound");
    std::size_t ours = 0;
    long bound = 0;
    for (const Phase& p : phases) {
      ours += p.ours;
      bound += p.bound;
      std::printf("%-24s %8zu %8ld %8.2f\n", p.name, p.ours, p.bound,
                  p.bound ? static_cast<double>(p.ours) / p.bound : 0.0);
    }
    std::printf("%-24s %8zu %8ld %8.3f\n", "total", ours, bound,
                static_cast<double>(ours) / bound);
  }
  return failures == 0 ? 0 : 1;
}
