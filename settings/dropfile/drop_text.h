// Lines of a text drop file, as DOS BBSes and today's ones write them: CR LF,
// bare LF or bare CR line ends, the last line end optional, a Ctrl-Z (0x1A)
// ending the text, and a UTF-8 byte-order mark before it ignored.
#ifndef ZBX_SETTINGS_DROPFILE_DROP_TEXT_H_
#define ZBX_SETTINGS_DROPFILE_DROP_TEXT_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class DropLines final {
 public:
  // Views into `text`, which must outlive this object.
  explicit DropLines(std::string_view text);

  int count() const { return static_cast<int>(lines_.size()); }
  // Line `number` (from 1) without its line end; "" past the last line.
  std::string_view Line(int number) const;
  // False, with `*err` = "<file>: N lines, K needed", when the text has
  // fewer than `needed` lines.
  bool HasLines(int needed, std::string_view file, std::string* err) const;

  // The text with the given lines' contents replaced and every other byte,
  // line ends included, as it was. Line numbers past the last are ignored.
  std::string WithLines(const std::map<int, std::string>& replacements) const;

 private:
  struct Span {
    std::size_t begin;
    std::size_t length;
  };
  std::string_view text_;
  std::vector<Span> lines_;
};

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DROP_TEXT_H_
