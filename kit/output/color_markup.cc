/*
 * Cuts printf text at its backquotes into an ordered list of literal and colour pieces, so that
 * the words between a pair go to the colour parser and are not drawn.
 */
#include "kit/output/color_markup.h"

#include "kit/platform/color_phrase.h"
#include "kit/screen/attr_table.h"

namespace kit {
namespace {

constexpr char kDelimiter = '`';

}  // namespace

std::uint8_t ColorWordsToAttr(std::string_view words) {
  return ParseColorPhrase(words, LookUpColorWord);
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
    // For "a`red`b", open is 1 and close is 5, which gives "a", the colour and "b". An empty pair
    // still adds a colour piece, made from no words.
    pieces.push_back(
        {true, ColorWordsToAttr(formatted.substr(open + 1, close - open - 1)),
         {}});
    i = close + 1;
  }
  return pieces;
}

}  // namespace kit
