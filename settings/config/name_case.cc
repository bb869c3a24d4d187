/*
 * Recases a name in one pass over a copy, with a flag that tells whether the next character starts
 * a word.
 */
#include "settings/config/name_case.h"

namespace kit {

std::string NormaliseName(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  std::string out(text);
  bool word_start = true;
  for (char& c : out) {
    if (word_start && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!word_start && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    // An apostrophe or digit starts no word: "o'neil" gives "O'neil".
    word_start = c == ' ' || c == '\t' || c == ',' || c == '-' || c == '.';
  }
  return out;
}

}  // namespace kit
