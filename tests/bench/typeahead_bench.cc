// Keys typed ahead of a slow link: from the start page, taps that each
// redraw it and then "C" for the editor, at 2400 and 38400 bps. Measured:
// seconds from the keys to the editor fully on the caller's screen (its
// prompt on row 18, then nothing more for 300 ms), against "C" alone (the
// anchor: the editor screen's own link time).
//
//   typeahead_bench [door binary]     (default: the one built beside it)
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/screen_asserts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the keys to the editor; -1 when it did not come in 180 s.
double ToEditor(const std::string& binary, const std::string& bps, int taps) {
  test_support::DoorProcess door;
  door.CopyScreenFiles();
  door.WriteFile("player.lst",
                 test_support::PlayerRecord("Captain Nova", "Bob Walker"));
  door.WriteFile("profile.lst", "");
  test_support::DoorOptions options;
  options.binary = binary;
  options.args = {"-USERNAME", "Bob", "Walker", "-B", bps, "-P", "1"};
  if (!door.Start(options)) return -1;
  // Screens may go through the frame: read the caller's screen, not bytes.
  const auto shows = [&door](const char* text) {
    return [&door, text] {
      for (int row = 0; row < 25; ++row) {
        if (test_support::RowText(door.caller_screen(), row).find(text) !=
            std::string::npos) {
          return true;
        }
      }
      return false;
    };
  };
  // Keys from before the first screen are dropped: the splash first.
  if (!door.WaitFor([&door] { return door.output().size() > 200; }, 30000) ||
      !door.Send("x") || !door.WaitFor(shows("Zembrayl"), 60000)) {
    std::fprintf(stderr, "no title screen\n");
    return -1;
  }
  if (!door.Send("x") || !door.WaitFor(shows("Default Dude"), 120000) ||
      !door.WaitQuiet(500, 120000)) {
    std::fprintf(stderr, "no start page\n");
    return -1;
  }
  const Clock::time_point start = Clock::now();
  if (!door.Send(std::string(taps, 'x') + "C")) return -1;
  const auto prompt_shown = [&door] {
    return test_support::RowText(door.caller_screen(), 17).find(
               "pick a line") != std::string::npos;
  };
  if (!door.WaitFor(prompt_shown, 180000) || !door.WaitQuiet(300, 180000)) {
    std::fprintf(stderr, "no editor\n");
    return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count() - 0.3;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : ZBX_DOOR_BINARY;
  std::printf("taps on the start page, then \"C\": seconds to the editor\n");
  std::printf("%8s %6s %12s %18s\n", "bps", "taps", "to editor s",
              "over \"C\" alone s");
  const struct {
    const char* bps;
    int taps[3];
  } runs[] = {{"2400", {0, 1, 10}}, {"38400", {0, 10, 50}}};
  for (const auto& run : runs) {
    double alone = -1;
    for (int taps : run.taps) {
      const double s = ToEditor(binary, run.bps, taps);
      if (taps == 0) alone = s;
      if (s < 0) {
        std::printf("%8s %6d %12s\n", run.bps, taps, "> 180");
      } else {
        std::printf("%8s %6d %12.2f %18.2f\n", run.bps, taps, s,
                    alone >= 0 ? s - alone : 0.0);
      }
    }
  }
  return 0;
}
