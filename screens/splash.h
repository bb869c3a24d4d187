// The intro splash: random coloured blocks until a key, then the title
// screen propen.ans and one more key.
#ifndef ZBX_SCREENS_SPLASH_H_
#define ZBX_SCREENS_SPLASH_H_

#include <cstdint>
#include <functional>

// Yields non-negative pseudo-random numbers; each call is a fresh draw.
using SplashRandom = std::function<std::uint32_t()>;

// Shows the splash with a generator seeded once from the current time.
// Waits for keys through the kit; returns when the title screen's key came.
void open_screen();

// The same with the numbers drawn from `random` (tests seed their own).
// Five draws per block, in this order: row, column, foreground,
// background, character.
void open_screen(const SplashRandom& random);

#endif  // ZBX_SCREENS_SPLASH_H_
