// What the sysop's terminal can do, decided in one place: whether it can be
// the console at all (TERM, size), and how PC attributes become curses
// colours (16 colours, 8 colours with bold for bright, or none for NO_COLOR).
#ifndef ZBX_KIT_CONSOLE_TERMINAL_CAPS_H_
#define ZBX_KIT_CONSOLE_TERMINAL_CAPS_H_

#include <cstdint>
#include <string>

namespace kit {

inline constexpr int kConsoleMinCols = 80;
inline constexpr int kConsoleMinRows = 25;

// Pure. Empty when `term` (the TERM value, null when unset) can drive the
// console; else the reason, for the sysop.
std::string TerminalTypeProblem(const char* term);

// Pure. Empty when a cols x rows terminal is big enough; else the message.
std::string TerminalSizeProblem(int cols, int rows);

// Pure. The notice shown instead of the screen while the terminal is too
// small: the full message when it fits on one row, else a shorter one, cut
// to `cols` if need be.
std::string TerminalSizeNotice(int cols, int rows);

// NO_COLOR set to anything non-empty asks for no colour (no-color.org).
bool NoColorRequested(const char* no_color_value);

enum class ColorMode { kNone, kEight, kSixteen };

// The mode for a terminal with `colors` colours and `pairs` colour pairs.
ColorMode ChooseColorMode(bool has_colors, int colors, int pairs,
                          bool no_color);

// How one PC attribute is drawn: curses colour numbers (ANSI order) and
// flags. fg/bg are -1 in kNone.
struct CellStyle {
  short fg = -1, bg = -1;
  bool bold = false, blink = false, reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// Pure. Bright foregrounds are colours 8-15 in kSixteen and bold in kEight;
// bit 7 blinks. In kNone a bright foreground is bold and a coloured
// background is drawn reversed, so bars stay visible.
CellStyle StyleForAttr(std::uint8_t attr, ColorMode mode);

// The number of colour combinations a mode draws (fg x the 8 backgrounds).
int PairsUsed(ColorMode mode);
// The colour pair that draws fg on bg (curses numbers) on a terminal with
// `pairs_available` pairs. With room, pair n+1 is combination n and pair 0
// (the terminal's own default colours) is left alone; without room, grey on
// black takes pair 0, which the console then declares to be grey on black.
short PairFor(short fg, short bg, ColorMode mode, int pairs_available);
// Whether PairFor uses pair 0 for grey on black.
bool GreyOnBlackIsPairZero(ColorMode mode, int pairs_available);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_TERMINAL_CAPS_H_
