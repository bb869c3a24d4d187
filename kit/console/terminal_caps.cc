/*
 * Decides whether a terminal can host the console and how PC attributes are drawn on it.
 * ChooseColorMode picks a mode, StyleForAttr turns an attribute into colours and flags for that
 * mode, and PairFor turns those colours into a pair number. No state is kept, so the mode and pair
 * count must stay the same from call to call.
 */
#include "kit/console/terminal_caps.h"

#include <array>
#include <string_view>

namespace kit {
namespace {

// PC colour order (blue first) to ANSI order (red first).
constexpr std::array<short, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr short kGrey = 7, kBlack = 0;

int Foregrounds(ColorMode mode) { return mode == ColorMode::kSixteen ? 16 : 8; }

}  // namespace

std::string TerminalTypeProblem(const char* term) {
  if (term == nullptr || *term == '\0') {
    return "No local console: TERM is not set.";
  }
  if (std::string_view(term) == "dumb") {
    return "No local console: the terminal type is \"dumb\".";
  }
  return {};
}

std::string TerminalSizeProblem(int cols, int rows) {
  if (cols >= kConsoleMinCols && rows >= kConsoleMinRows) return {};
  return "The local console needs a terminal of at least 80x25; this one is " +
         std::to_string(cols) + "x" + std::to_string(rows) + ".";
}

std::string TerminalSizeNotice(int cols, int rows) {
  // A negative width would turn into a huge size in the resize below.
  if (cols <= 0) return {};
  std::string notice = TerminalSizeProblem(cols, rows);
  if (static_cast<int>(notice.size()) > cols) {
    notice = "Console needs 80x25; this is " + std::to_string(cols) + "x" +
             std::to_string(rows) + ".";
  }
  if (static_cast<int>(notice.size()) > cols) notice.resize(cols);
  return notice;
}

bool NoColorRequested(const char* no_color_value) {
  return no_color_value != nullptr && *no_color_value != '\0';
}

ColorMode ChooseColorMode(bool has_colors, int colors, int pairs,
                          bool no_color) {
  if (no_color || !has_colors) return ColorMode::kNone;
  // Sixteen colours need 128 pairs and eight need 64, so 16 colours with only 64 pairs fall back
  // to kEight.
  if (colors >= 16 && pairs >= PairsUsed(ColorMode::kSixteen)) {
    return ColorMode::kSixteen;
  }
  if (colors >= 8 && pairs >= PairsUsed(ColorMode::kEight)) {
    return ColorMode::kEight;
  }
  return ColorMode::kNone;
}

CellStyle StyleForAttr(std::uint8_t attr, ColorMode mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  CellStyle style;
  style.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColorMode::kSixteen:
      // For attribute 0x1E, fg 14 maps through 6 to 3, plus 8 gives 11; bg 1 becomes 4.
      style.fg = static_cast<short>(kPcToAnsi[fg & 7] + (fg & 8));
      style.bg = kPcToAnsi[bg];
      break;
    case ColorMode::kEight:
      style.fg = kPcToAnsi[fg & 7];
      style.bg = kPcToAnsi[bg];
      style.bold = (fg & 8) != 0;
      break;
    case ColorMode::kNone:
      style.bold = (fg & 8) != 0;
      style.reverse = bg != 0;
      break;
  }
  return style;
}

bool GreyOnBlackIsPairZero(ColorMode mode, int pairs_available) {
  // Pairs count from 0, so the shift by one needs a spare: with 64 pairs in kEight, index 63 would
  // land on pair 64, out of range.
  return mode != ColorMode::kNone && pairs_available <= PairsUsed(mode);
}

short PairFor(short fg, short bg, ColorMode mode, int pairs_available) {
  // StyleForAttr leaves fg and bg at -1 in this mode, which would spoil the index.
  if (mode == ColorMode::kNone) return 0;
  const int n = Foregrounds(mode);
  const int index = bg * n + fg;
  if (!GreyOnBlackIsPairZero(mode, pairs_available)) {
    return static_cast<short>(index + 1);
  }
  // Swap grey on black with combination 0 so that it lands on pair 0.
  const int grey_on_black = kBlack * n + kGrey;
  if (index == grey_on_black) return 0;
  // Black on black takes 7, the slot grey on black gave up, so no two combinations share a pair.
  if (index == 0) return static_cast<short>(grey_on_black);
  return static_cast<short>(index);
}

int PairsUsed(ColorMode mode) {
  // Backgrounds are the eight dark colours; bit 7 of the attribute blinks.
  return mode == ColorMode::kNone ? 1 : Foregrounds(mode) * 8;
}

}  // namespace kit
