// The splash with a scripted generator: which draw decides what. The kit is
// started for real in a fresh process (a death-test child, re-executed so no
// other test's kit state leaks in) with the caller on a socketpair whose far
// end holds the caller's keys once the kit is up.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "kit/screen/screen_model.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "screens/splash.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs open_screen in this process with the numbers of `script` (then 0s),
// keys "x" (type-ahead for the splash) and " " (for the title screen) already
// waiting. Returns what the caller received; exits 2 on a set-up failure.
std::string RunSplash(const std::vector<std::uint32_t>& script, int* draws) {
  // The kit's log lands here; nothing else of the run is kept.
  test_support::TempDir work;
  if (!work.ok()) std::_Exit(2);
  work.Enter();
  // A one-character title screen, drawn in the colour the splash leaves.
  if (FILE* f = std::fopen("propen.ans", "wb")) {
    std::fputs("T", f);
    std::fclose(f);
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::_Exit(2);
  const std::string handle = std::to_string(pair[0]);
  std::vector<std::string> args = {"zbx",  "-HANDLE", handle, "-USERNAME",
                                   "Test", "-B",      "38400", "-P",
                                   "1",    "-SILENT"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  fixed_text::Assign(od_control.od_prog_name, "splash test");
  od_parse_cmd_line(static_cast<int>(args.size()), argv.data());
  od_init();
  // Typed once the door is up (keys from before it are dropped at start):
  // waiting when the splash starts.
  if (write(pair[1], "x ", 2) != 2) std::_Exit(2);
  kit::ODPollCallerInput();

  std::size_t next = 0;
  open_screen([&] {
    ++*draws;
    return next < script.size() ? script[next++] : 0u;
  });
  kit::ODFlushOutput();  // keys were waiting, so no call had to flush yet
  fcntl(pair[1], F_SETFL, O_NONBLOCK);
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = read(pair[1], buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  return received;
}

// One block from five draws, each taken modulo its table: row 1 + 24 % 20,
// column 1 + 61 % 60, foreground table[7 % 5] (cyan), background
// table[9 % 5] (magenta), character table[13 % 5] (left half block). Then
// the screen is cleared and the title file (one "T" here) drawn in blue on
// blue, at the top left whatever the form feed did.
void SeededSplashChild() {
  int draws = 0;
  const std::string bytes = RunSplash({24, 61, 7, 9, 13}, &draws);
  kit::ScreenModel before_clear;
  const std::size_t second_clear = bytes.rfind('\f');
  before_clear.Feed(bytes.substr(0, second_clear));
  kit::ScreenModel after;
  after.Feed(bytes);
  const kit::Cell want{0xDD, 3 + 16 * 5};
  int others = 0;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      if (before_clear.At(r, c).ch != ' ' && !(r == 4 && c == 1)) ++others;
    }
  }
  const kit::Cell got = before_clear.At(4, 1);
  bool ok = true;
  if (draws != 5) ok = false, std::fprintf(stderr, "draws %d\n", draws);
  if (!(got == want)) {
    ok = false;
    std::fprintf(stderr, "block %02x attr %02x\n", got.ch, got.attr);
  }
  if (others != 0) ok = false, std::fprintf(stderr, "%d more cells\n", others);
  if (!(after.At(0, 0) == kit::Cell{'T', 0x11}) || after.At(4, 1).ch != ' ') {
    ok = false;
    std::fprintf(stderr, "after the splash: %02x attr %02x\n",
                 after.At(0, 0).ch, after.At(0, 0).attr);
  }
  std::_Exit(ok ? 0 : 1);
}

TEST(SplashTest, DrawsAreTakenInOrderModuloTheirTables) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SeededSplashChild(), testing::ExitedWithCode(0), "");
}

}  // namespace
