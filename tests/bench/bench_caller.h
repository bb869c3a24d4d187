// The benches' caller: Bob Walker, whose game name is Captain Nova, on a
// telnet socket at 38400 bps, in ANSI or AVATAR.
#ifndef ZBX_TESTS_BENCH_BENCH_CALLER_H_
#define ZBX_TESTS_BENCH_BENCH_CALLER_H_

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "kit/screen/screen_model.h"
#include "tests/support/bbs_links.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace test_support {

// Writes the roster and starts `door` for the caller: ANSI through the
// command line on the inherited socket, AVATAR through DOOR32.SYS (telnet
// socket on descriptor 3, emulation 2). False, with the reason on stderr,
// when the door does not start.
inline bool StartBenchCaller(DoorProcess& door, bool avatar) {
  door.WriteFile("player.lst", PlayerRecord("Captain Nova", "Bob Walker"));
  DoorOptions options;
  if (avatar) {
    door.WriteFile("door32.sys",
                   "2\r\n3\r\n38400\r\nBench BBS\r\n1\r\nBob Walker\r\n"
                   "Bob Walker\r\n10\r\n30\r\n2\r\n1\r\n");
    options.pass_handle = false;
  } else {
    options.args = {"-USERNAME", "Bob", "Walker", "-B", "38400", "-P", "1"};
  }
  if (!door.Start(options)) {
    std::fprintf(stderr, "start: %s\n", door.error().c_str());
    return false;
  }
  return true;
}

// From the splash on to the profile screen: a key ends the splash, another
// the title. False when a screen did not come; the profile screen may
// still be on its way.
inline bool ToProfileScreen(DoorProcess& door) {
  if (!door.WaitFor([&] { return door.output().size() > 2000; }, 10'000)) {
    return false;
  }
  door.Send(" ");
  if (!door.ReadUntil("press any key to enter", 10'000)) return false;
  door.Send(" ");
  return true;
}

// The caller's screen, made of what the door sent (telnet taken out).
class CallerView {
 public:
  CallerView(const DoorProcess& door, bool avatar) : door_(door) {
    screen_.SetAvatar(avatar);
  }
  // Takes in what came since the last call.
  void CatchUp() {
    screen_.Feed(TelnetClientView(std::string_view(door_.output()).substr(fed_)));
    fed_ = door_.output().size();
  }
  const kit::ScreenModel& screen() const { return screen_; }

 private:
  const DoorProcess& door_;
  kit::ScreenModel screen_;
  std::size_t fed_ = 0;
};

}  // namespace test_support

#endif  // ZBX_TESTS_BENCH_BENCH_CALLER_H_
