// PC text attributes (foreground bits 0-2, bright bit 3, background bits
// 4-6, blink bit 7) against ANSI SGR parameters (ECMA-48 8.3.117), and the
// colour words of the kit's colour markup. It sits with the screen, below
// the output part, so that the parsers that read SGR and the encoder that
// writes it share one table.
#ifndef ZBX_KIT_SCREEN_ATTR_TABLE_H_
#define ZBX_KIT_SCREEN_ATTR_TABLE_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/platform/color_phrase.h"

namespace kit {

inline constexpr std::uint8_t kDefaultAttr = 0x07;  // grey on black
inline constexpr std::uint8_t kBright = 0x08;
inline constexpr std::uint8_t kBlink = 0x80;

// ANSI colour number (SGR 30+n / 40+n) of a PC colour 0-7 and back: the
// order differs only in that red/blue and yellow(brown)/cyan swap places,
// so the table is its own inverse.
inline constexpr std::array<std::uint8_t, 8> kPcToAnsiColor = {0, 4, 2, 6,
                                                               1, 5, 3, 7};
constexpr std::uint8_t AnsiToPcColor(int ansi) { return kPcToAnsiColor[ansi & 7]; }

// The attribute after one SGR parameter. Known: 0 reset, 1 bright, 5 blink,
// 7 reverse (swaps foreground and background colours, keeping the bright
// and blink bits, as the PC console has no reverse flag), 30-37, 40-47.
// Any other parameter leaves the attribute as it is.
constexpr std::uint8_t ApplySgrParam(std::uint8_t attr, int param) {
  if (param == 0) return kDefaultAttr;
  if (param == 1) return attr | kBright;
  if (param == 5) return attr | kBlink;
  if (param == 7) {
    return static_cast<std::uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) |
                                     ((attr >> 4) & 0x07));
  }
  if (param >= 30 && param <= 37) {
    return static_cast<std::uint8_t>((attr & 0xF8) | AnsiToPcColor(param - 30));
  }
  if (param >= 40 && param <= 47) {
    return static_cast<std::uint8_t>((attr & 0x8F) |
                                     (AnsiToPcColor(param - 40) << 4));
  }
  return attr;
}

// Up to five parameters: [0] [1] [5] [3x] [4x], in that order.
struct SgrList {
  std::array<int, 5> params{};
  int count = 0;
  constexpr void Add(int p) { params[count++] = p; }
};

// The fewest SGR parameters that take a terminal from `from` (-1: not
// known) to `to`, with a reset "0" only when the state is unknown or bright
// or blink must go off. Empty when from == to.
constexpr SgrList SgrChange(int from, std::uint8_t to) {
  SgrList list;
  if (from == to) return list;
  std::uint8_t base = static_cast<std::uint8_t>(from);
  const bool bright_off = (from & kBright) && !(to & kBright);
  const bool blink_off = (from & kBlink) && !(to & kBlink);
  if (from < 0 || bright_off || blink_off) {
    list.Add(0);
    base = kDefaultAttr;
  }
  if ((to & kBright) && !(base & kBright)) list.Add(1);
  if ((to & kBlink) && !(base & kBlink)) list.Add(5);
  if ((to & 0x07) != (base & 0x07)) list.Add(30 + kPcToAnsiColor[to & 0x07]);
  if ((to & 0x70) != (base & 0x70)) {
    list.Add(40 + kPcToAnsiColor[(to >> 4) & 0x07]);
  }
  return list;
}

// A colour word of the markup, compared without case.
ColorWord LookUpColorWord(std::string_view word);

}  // namespace kit

#endif  // ZBX_KIT_SCREEN_ATTR_TABLE_H_
