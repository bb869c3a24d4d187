// Colour phrases such as "bright yellow on red": the one reading of them,
// shared by the colour markup (fixed words) and the configuration reader
// (the words in od_control.od_color_names). Each caller brings its own
// word look-up.
#ifndef ZBX_KIT_PLATFORM_COLOR_PHRASE_H_
#define ZBX_KIT_PLATFORM_COLOR_PHRASE_H_

#include <cstdint>
#include <string_view>

namespace kit {

// What one word of a phrase means.
struct ColorWord {
  enum class Kind { kNone, kColor, kBright, kFlashing };
  Kind kind = Kind::kNone;
  std::uint8_t color = 0;  // PC colour 0-7 when kind is kColor
};

// Blank-separated words, each classified by `look_up(word)`: the first
// colour word sets the foreground, later ones the background; bright adds
// 0x08 and flashing 0x80 wherever they stand (flags, not sums: twice is
// once); other words are ignored. Starts from grey on black, so "" gives
// 0x07 and "flashing bright yellow on red" gives 0xCE.
template <typename LookUp>
std::uint8_t ParseColorPhrase(std::string_view text, LookUp look_up) {
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  int colors_seen = 0;
  std::uint8_t fg = 0x07;
  std::uint8_t bg = 0;
  bool bright = false;
  bool flashing = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !is_blank(text[end])) ++end;
    if (end == i) break;
    const ColorWord w = look_up(text.substr(i, end - i));
    switch (w.kind) {
      case ColorWord::Kind::kColor:
        (colors_seen++ == 0 ? fg : bg) = w.color & 0x07;
        break;
      case ColorWord::Kind::kBright: bright = true; break;
      case ColorWord::Kind::kFlashing: flashing = true; break;
      case ColorWord::Kind::kNone: break;
    }
    i = end;
  }
  return static_cast<std::uint8_t>(fg | (bright ? 0x08 : 0) | (bg << 4) |
                                   (flashing ? 0x80 : 0));
}

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_COLOR_PHRASE_H_
