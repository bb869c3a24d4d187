// Colour markup in od_printf text: every stretch between two backquotes is a
// list of colour words; an unclosed backquote turns the rest into markup.
#ifndef ZBX_KIT_OUTPUT_COLOR_MARKUP_H_
#define ZBX_KIT_OUTPUT_COLOR_MARKUP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct MarkupPiece {
  bool is_color = false;
  std::uint8_t attr = 0x07;  // when is_color
  std::string text;          // when !is_color
};

// Splits formatted text into text and colour changes, in order.
std::vector<MarkupPiece> ParseColorMarkup(std::string_view formatted);

// The attribute a colour description names ("bright red" is 0x0C).
std::uint8_t ColorWordsToAttr(std::string_view words);

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_COLOR_MARKUP_H_
