#include "kit/screen/attr_table.h"

#include "fixed_text.h"

namespace kit {
namespace {

struct WordEntry {
  std::string_view word;
  ColorWord value;
};

constexpr ColorWord Color(std::uint8_t c) {
  return {ColorWord::Kind::kColor, c};
}

// YELLOW names the PC brown (6) and WHITE the grey (7): "bright" makes them
// yellow and white on screen.
constexpr std::array<WordEntry, 12> kWords = {{
    {"BLACK", Color(0)},
    {"BLUE", Color(1)},
    {"GREEN", Color(2)},
    {"CYAN", Color(3)},
    {"RED", Color(4)},
    {"MAGENTA", Color(5)},
    {"YELLOW", Color(6)},
    {"WHITE", Color(7)},
    {"BROWN", Color(6)},
    {"GREY", Color(7)},
    {"BRIGHT", {ColorWord::Kind::kBright, 0}},
    {"FLASHING", {ColorWord::Kind::kFlashing, 0}},
}};

}  // namespace

ColorWord LookUpColorWord(std::string_view word) {
  for (const WordEntry& e : kWords) {
    if (fixed_text::EqualIgnoringAsciiCase(e.word, word)) return e.value;
  }
  return {};
}

}  // namespace kit
