/*
 * Splits a drop file into lines held as offsets into the caller's text, without copying it.
 * Readers fetch lines by number, and the write-back uses the same offsets to swap single lines
 * while keeping the remaining bytes.
 */
#include "settings/dropfile/drop_text.h"

namespace kit {

DropLines::DropLines(std::string_view text) : text_(text) {
  // Ctrl-Z limits only the line list; text_ keeps what follows, so WithLines can copy it out
  // again.
  std::size_t end = text.find('\x1a');
  if (end == std::string_view::npos) end = text.size();
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::size_t begin =
      text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // A final line end adds no empty line, but blank lines between others count: "A\r\n\r\nB" is
  // three lines.
  while (begin < end) {
    std::size_t stop = text.find_first_of("\r\n", begin);
    if (stop == std::string_view::npos || stop > end) stop = end;
    lines_.push_back({begin, stop - begin});
    begin = stop + 1;
    // CR LF is one line end.
    if (stop < end && text[stop] == '\r' && begin < end &&
        text[begin] == '\n') {
      ++begin;
    }
  }
}

std::string_view DropLines::Line(int number) const {
  if (number < 1 || number > count()) return {};
  const Span& s = lines_[static_cast<std::size_t>(number - 1)];
  return text_.substr(s.begin, s.length);
}

bool DropLines::HasLines(int needed, std::string_view file,
                         std::string* err) const {
  if (count() >= needed) return true;
  *err = std::string(file) + ": " + std::to_string(count()) + " lines, " +
         std::to_string(needed) + " needed";
  return false;
}

std::string DropLines::WithLines(
    const std::map<int, std::string>& replacements) const {
  std::string out;
  std::size_t copied = 0;
  for (const auto& [number, content] : replacements) {
    if (number < 1 || number > count()) continue;
    const Span& s = lines_[static_cast<std::size_t>(number - 1)];
    out.append(text_.substr(copied, s.begin - copied));
    out.append(content);
    copied = s.begin + s.length;
  }
  out.append(text_.substr(copied));
  return out;
}

}  // namespace kit
