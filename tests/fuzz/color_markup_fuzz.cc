// Fuzz target for colour markup. The bytes are one formatted od_printf text.
//
// Properties: the text pieces, joined, are the input with every backquote
// stretch taken out (an unclosed one runs to the end); there is one colour
// piece per opening backquote; no text piece is empty or holds a backquote;
// and colour words match without regard to case or to which blank parts
// them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fixed_text.h"
#include "kit/output/color_markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<kit::MarkupPiece> pieces = kit::ParseColorMarkup(text);

  std::string shown;
  std::size_t colours = 0;
  for (const kit::MarkupPiece& piece : pieces) {
    if (piece.is_color) {
      ++colours;
      continue;
    }
    if (piece.text.empty()) __builtin_trap();
    if (piece.text.find('`') != std::string::npos) __builtin_trap();
    shown += piece.text;
  }

  std::string expected;
  std::size_t opens = 0;
  bool in_markup = false;
  for (char c : text) {
    if (c == '`') {
      if (!in_markup) ++opens;
      in_markup = !in_markup;
      continue;
    }
    if (!in_markup) expected.push_back(c);
  }
  if (shown != expected || colours != opens) __builtin_trap();

  const std::uint8_t attr = kit::ColorWordsToAttr(text);
  if (kit::ColorWordsToAttr(fixed_text::AsciiUpper(text)) != attr) {
    __builtin_trap();
  }
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '\t') c = ' ';
  }
  if (kit::ColorWordsToAttr(spaced) != attr) __builtin_trap();
  return 0;
}
