#include "screens/splash.h"

#include <chrono>
#include <random>

#include "od_kit.h"

namespace {

// Indexed by a random number modulo 5.
constexpr int kForeground[5] = {1, 2, 3, 4, 5};
constexpr int kBackground[5] = {3, 2, 1, 7, 5};
// CP437 dark, medium and light shade, left and right half block.
constexpr const char* kBlocks[5] = {"\xB2", "\xB1", "\xB0", "\xDD", "\xDE"};

}  // namespace

void open_screen() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::mt19937 engine(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  open_screen([&engine] { return static_cast<std::uint32_t>(engine()); });
}

void open_screen(const SplashRandom& random) {
  od_clr_scr();
  for (;;) {
    // One fresh draw per choice, in this order, so a seeded run is
    // reproducible block for block.
    const int row = 1 + static_cast<int>(random() % 20);
    const int column = 1 + static_cast<int>(random() % 60);
    od_set_cursor(row, column);
    const int foreground = kForeground[random() % 5];
    const int background = kBackground[random() % 5];
    od_set_color(foreground, background);
    od_printf("%s", kBlocks[random() % 5]);
    // The kit paces the loop: a call without waiting still flushes output.
    if (od_get_key(false) != 0) break;
  }
  od_clr_scr();
  od_set_color(1, 1);
  od_send_file("propen.ans");
  od_get_key(true);
}
