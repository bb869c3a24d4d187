#include "tools/profiles/export_html.h"

#include <array>
#include <cstdint>

#include "kit/screen/cp437.h"
#include "tools/profiles/field_codec.h"
#include "tools/profiles/profile_screen.h"

namespace profiles_tool {

const char* const kPageColors[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
    "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
    "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

namespace {

constexpr std::uint8_t kDefaultAttr = 0x07;

// Characters HTML text may not hold raw (the parser reports them as
// errors): C0 and C1 controls, DEL, surrogates and noncharacters.
bool AllowedInHtml(char32_t c) {
  if (c < 0x20) return c == '\n';
  if (c >= 0x7F && c < 0xA0) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  return (c & 0xFFFE) != 0xFFFE && c <= 0x10FFFF;
}

void AppendEscaped(char32_t c, std::string* out) {
  switch (c) {
    case '&':
      *out += "&amp;";
      break;
    case '<':
      *out += "&lt;";
      break;
    case '>':
      *out += "&gt;";
      break;
    case '"':
      *out += "&quot;";
      break;
    default:
      AppendUtf8(c, out);
  }
}

// A sysop's text: UTF-8 where it is, CP437 byte by byte where it is not.
std::string EscapedText(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    char32_t c = 0;
    if (!NextUtf8(text, &pos, &c)) {
      pos = at + 1;
      c = kit::Cp437ToUnicode(static_cast<std::uint8_t>(text[at]));
    }
    if (AllowedInHtml(c) && c != '\n') AppendEscaped(c, &out);
  }
  return out;
}

void AppendCss(std::string* out) {
  *out +=
      "html{background:#000;color:#aaa}\n"
      "body{margin:0;padding:16px;font-family:\"DejaVu Sans Mono\","
      "\"Liberation Mono\",Menlo,Consolas,monospace}\n"
      "h1{margin:0 0 4px;font-size:20px;color:#ffff55}\n"
      "header p{margin:0 0 16px;color:#55ffff}\n"
      "main{overflow-x:auto}\n"
      // One cell is 1ch wide and one line high; inline blocks paint their
      // background over the whole line, so the bars join as on a screen.
      ".s{font:16px/1.25 \"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,"
      "Consolas,monospace;width:80ch;margin:0 0 16px;background:#000;"
      "color:#aaa;white-space:pre}\n"
      ".s span{display:inline-block;vertical-align:top}\n"
      ".k{animation:k 1.07s step-end infinite}\n"
      "@keyframes k{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
  for (int k = 0; k < 16; ++k) {
    *out += ".f" + std::to_string(k) + "{color:" + kPageColors[k] + "}";
  }
  *out += "\n";
  for (int k = 0; k < 8; ++k) {
    *out += ".b" + std::to_string(k) + "{background:" + kPageColors[k] + "}";
  }
  *out += "\n";
}

// The tag that opens a run of cells in each attribute; none for the
// grid's own colours (grey on black).
using RunTags = std::array<std::string, 256>;

RunTags MakeRunTags() {
  RunTags tags;
  for (int attr = 0; attr < 256; ++attr) {
    if (attr == kDefaultAttr) continue;
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    std::string classes;
    if (fg != 7) classes.append("f").append(std::to_string(fg));
    if (bg != 0) {
      if (!classes.empty()) classes.push_back(' ');
      classes.append("b").append(std::to_string(bg));
    }
    if (attr & 0x80) classes.append(classes.empty() ? "k" : " k");
    tags[attr].append("<span class=\"").append(classes).append("\">");
  }
  return tags;
}

// One row: runs of one colour, the blanks after the last thing drawn left
// out (the grid is grey on black already).
void AppendRow(const std::array<kit::Cell, kit::kScreenCols>& row,
               const RunTags& tags, std::string* out) {
  int end = kit::kScreenCols;
  while (end > 1 && row[end - 1] == kit::Cell{}) --end;
  int c = 0;
  while (c < end) {
    const std::uint8_t attr = row[c].attr;
    const std::string& tag = tags[attr];
    out->append(tag);
    for (; c < end && row[c].attr == attr; ++c) {
      AppendEscaped(kit::Cp437ToUnicode(row[c].ch), out);
    }
    if (!tag.empty()) out->append("</span>");
  }
}

}  // namespace

std::string HtmlPage(const std::vector<PageProfile>& profiles,
                     const HtmlPageOptions& options) {
  const std::string title = EscapedText(options.title);
  std::string out;
  out.reserve(256 + profiles.size() * (options.with_art ? 4096 : 1600));
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n<meta name=\"color-scheme\" content=\"dark\">\n"
      "<meta name=\"generator\" content=\"zbx-profiles\">\n<title>";
  out += title;
  out += "</title>\n<style>\n";
  AppendCss(&out);
  out += "</style>\n</head>\n<body>\n<header>\n<h1>" + title + "</h1>\n<p>";
  const std::size_t n = profiles.size();
  out += n == 0 ? std::string("No profiles yet")
                : std::to_string(n) + (n == 1 ? " profile" : " profiles");
  if (!options.updated.empty()) {
    out += " &middot; updated " + EscapedText(options.updated);
  }
  out += "</p>\n</header>\n<main>\n";
  const int rows = options.with_art ? kit::kScreenRows : kProfileRows;
  const RunTags tags = MakeRunTags();
  for (const PageProfile& p : profiles) {
    const ScreenCells cells = DrawProfileScreen(
        *p.record, options.with_art ? options.art : std::string_view());
    const std::string id = std::to_string(p.number);
    // The parser drops one line feed right after <pre>: this one, so that a
    // blank first row stays a row.
    out.append("<section id=\"p")
        .append(id)
        .append("\" aria-label=\"Profile ")
        .append(id)
        .append("\"><pre class=\"s\">\n");
    for (int r = 0; r < rows; ++r) {
      if (r > 0) out += '\n';
      AppendRow(cells[r], tags, &out);
    }
    out += "</pre></section>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace profiles_tool
