#include "kit/output/color_markup.h"

#include "kit/screen/attr_table.h"

namespace kit {
namespace {

constexpr char kDelimiter = '`';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::uint8_t ColorWordsToAttr(std::string_view words) {
  int colors_seen = 0;
  std::uint8_t fg = kDefaultAttr & 0x07;
  std::uint8_t bg = 0;
  bool bright = false;
  bool flashing = false;
  std::size_t i = 0;
  while (i < words.size()) {
    while (i < words.size() && IsBlank(words[i])) ++i;
    std::size_t end = i;
    while (end < words.size() && !IsBlank(words[end])) ++end;
    if (end == i) break;
    const ColorWord w = LookUpColorWord(words.substr(i, end - i));
    switch (w.kind) {
      case ColorWord::Kind::kColor:
        (colors_seen++ == 0 ? fg : bg) = w.color;
        break;
      // Flags, not sums: "bright" before the colour word, or twice, still
      // means one bright foreground.
      case ColorWord::Kind::kBright: bright = true; break;
      case ColorWord::Kind::kFlashing: flashing = true; break;
      case ColorWord::Kind::kNone: break;
    }
    i = end;
  }
  return static_cast<std::uint8_t>(fg | (bright ? kBright : 0) | (bg << 4) |
                                   (flashing ? kBlink : 0));
}

std::vector<MarkupPiece> ParseColorMarkup(std::string_view formatted) {
  std::vector<MarkupPiece> pieces;
  std::size_t i = 0;
  while (i < formatted.size()) {
    const std::size_t open = formatted.find(kDelimiter, i);
    if (open != i) {
      const std::size_t end = open == std::string_view::npos ? formatted.size()
                                                             : open;
      pieces.push_back({false, 0, std::string(formatted.substr(i, end - i))});
      if (open == std::string_view::npos) break;
    }
    // An unclosed markup runs to the end of the text.
    std::size_t close = formatted.find(kDelimiter, open + 1);
    if (close == std::string_view::npos) close = formatted.size();
    pieces.push_back(
        {true, ColorWordsToAttr(formatted.substr(open + 1, close - open - 1)),
         {}});
    i = close + 1;
  }
  return pieces;
}

}  // namespace kit
