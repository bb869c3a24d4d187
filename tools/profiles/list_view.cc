/*
 * Turns stored records into the text `list` and `show` print. ListText picks and orders records
 * through Choose, which filters with Matches, while ShowText takes indexes already chosen by its
 * caller. Both build rows from Shown (markup removed or turned into SGR colour) or AsItLooks (a
 * full coloured bar). These measure text a byte at a time, one column for a plain byte and the
 * length of its escape for a control byte. Nothing is kept between calls; the columns still free
 * are passed along as a counter.
 */
#include "tools/profiles/list_view.h"

#include <algorithm>
#include <cstdio>

#include "fixed_text.h"
#include "kit/output/color_markup.h"
#include "kit/screen/attr_table.h"
#include "screens/profile_paint.h"
#include "tools/profiles/field_codec.h"

namespace profiles_tool {
namespace {

using profile_record::kShownLines;

// Three bytes of UTF-8 but one column wide, which is why cut text is limited to columns - 1 before
// this is added.
constexpr char kEllipsis[] = "\xe2\x80\xa6";  // U+2026

std::string_view NameOf(const prf& r) { return fixed_text::View(r.player_name); }
std::string_view LineOf(const prf& r, int k) {
  return fixed_text::View(r.data[k].line);
}

// Keeps the text pieces and drops the colour ones, so "`bright cyan`Pilot" becomes "Pilot".
std::string WithoutMarkup(std::string_view text) {
  std::string out;
  for (const kit::MarkupPiece& piece : kit::ParseColorMarkup(text)) {
    if (!piece.is_color) out += piece.text;
  }
  return out;
}

// Only `text` is upper-cased here. The pattern must arrive in upper case already, or its letters
// a-z would never be found.
bool Contains(std::string_view text, const std::string& upper_pattern) {
  return fixed_text::AsciiUpper(text).find(upper_pattern) != std::string::npos;
}

// Builds one escape from the parameters: 1 and 36 give "\x1b[1;36m". No parameters must give no
// bytes at all, since "\x1b[m" is itself a full reset. Callers pass -1 as `from` while they have
// set no colour yet.
std::string Sgr(int from, std::uint8_t to) {
  const kit::SgrList sgr = kit::SgrChange(from, to);
  if (sgr.count == 0) return {};
  std::string out = "\x1b[";
  for (int k = 0; k < sgr.count; ++k) {
    if (k > 0) out += ';';
    out += std::to_string(sgr.params[static_cast<std::size_t>(k)]);
  }
  return out + 'm';
}

// Appends the bytes of `text` as printable glyphs while they fit in
// `*left` columns; false once something did not fit.
bool AppendFitting(std::string_view text, int* left, std::string* out) {
  // Works byte by byte because one stored byte can become a glyph of several UTF-8 bytes; the
  // output is thus never cut inside a glyph.
  for (const char byte : text) {
    const std::string glyph = Printable(std::string_view(&byte, 1));
    // Each glyph is one column; an escape such as \x1b is four.
    const int width = byte >= 32 && byte != 127 ? 1 : static_cast<int>(glyph.size());
    // A four-column escape with three columns left is dropped whole, and `*left` stays at 3 for
    // the caller.
    if (width > *left) return false;
    *out += glyph;
    *left -= width;
  }
  return true;
}

// Must count widths exactly as AppendFitting does, since Shown decides here whether to cut and
// cuts there. An "A" followed by byte 0x1b counts 1 + 4 = 5.
int Columns(std::string_view text) {
  int n = 0;
  for (const char byte : text) {
    n += byte >= 32 && byte != 127
             ? 1
             : static_cast<int>(Printable(std::string_view(&byte, 1)).size());
  }
  return n;
}

}  // namespace

// Each field is tried twice: as written, so a colour name inside the markup can be found, and
// without markup, so a word with a colour change in its middle is found too. The unseen 17th entry
// is not searched.
bool Matches(const prf& record, std::string_view pattern) {
  if (pattern.empty()) return true;
  const std::string upper = fixed_text::AsciiUpper(pattern);
  const auto hit = [&](std::string_view text) {
    return Contains(text, upper) || Contains(WithoutMarkup(text), upper);
  };
  if (hit(NameOf(record))) return true;
  for (int k = 0; k < kShownLines; ++k) {
    if (hit(LineOf(record, k))) return true;
  }
  return false;
}

std::vector<std::size_t> Choose(std::span<const prf> records,
                                const ViewOptions& options) {
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (Matches(records[i], options.pattern)) chosen.push_back(i);
  }
  if (options.order == ListOrder::kName) {
    // Keys are indexed by record number, not by position in `chosen`, so they stay valid while the
    // sort moves the indexes about. Records not chosen keep an empty key that is never compared.
    std::vector<std::string> keys(records.size());
    for (const std::size_t i : chosen) {
      keys[i] = fixed_text::AsciiUpper(WithoutMarkup(NameOf(records[i])));
    }
    // Must be stable: `chosen` starts in index order, and equal names have to keep it.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  }
  return chosen;
}

// Two passes over the pieces: the first measures the visible text, the second writes it. The width
// must be known first, because a cut text gives up one column to the ellipsis.
std::string Shown(std::string_view text, int columns, bool color, bool fill) {
  const std::vector<kit::MarkupPiece> pieces = kit::ParseColorMarkup(text);
  int visible = 0;
  for (const kit::MarkupPiece& piece : pieces) {
    if (!piece.is_color) visible += Columns(piece.text);
  }
  const bool cut = visible > columns;
  // With 35 columns, 40 visible ones leave 34 for text and one for the ellipsis, while exactly 35
  // are written uncut.
  int left = cut ? columns - 1 : columns;
  std::string out;
  int attr = 0x07;
  bool colored = false;
  for (const kit::MarkupPiece& piece : pieces) {
    if (piece.is_color) {
      if (color) {
        out += Sgr(colored ? attr : -1, piece.attr);
        attr = piece.attr;
        colored = true;
      }
      continue;
    }
    if (!AppendFitting(piece.text, &left, &out)) break;
  }
  // Sent even after a cut, so the colour does not run on into the ellipsis or the rest of the row.
  if (colored) out += "\x1b[0m";
  if (cut) {
    out += kEllipsis;
  } else if (fill) {
    out.append(static_cast<std::size_t>(left), ' ');
  }
  return out;
}

// `attr` follows what the terminal was last told, so `set` asks for the change from that state
// only. Unlike Shown, text that does not fit ends without an ellipsis.
std::string AsItLooks(std::string_view text, std::uint8_t bar, int width) {
  std::string out;
  int attr = -1;
  const auto set = [&](std::uint8_t to) {
    out += Sgr(attr, to);
    attr = to;
  };
  set(bar);
  int left = width;
  for (const kit::MarkupPiece& piece : kit::ParseColorMarkup(text)) {
    if (piece.is_color) {
      set(piece.attr);
    } else if (!AppendFitting(piece.text, &left, &out)) {
      break;
    }
  }
  // The markup may have left another colour active, so the bar's own is set again before the rest
  // is filled.
  if (left > 0) {
    set(bar);
    out.append(static_cast<std::size_t>(left), ' ');
  }
  return out + "\x1b[0m";
}

std::string ListText(std::span<const prf> records, const ViewOptions& options) {
  // The number (4 digits, more for a larger store), 2, the name's 30, 2,
  // 5 for the count, 2, and what is left for the first line (35).
  constexpr int kNameColumns = 30;
  // 250 records still use 4 digits; 12345 use 5, and the first-line column shrinks from 35 to 34
  // to keep the row at 80.
  const int digits =
      std::max(4, static_cast<int>(std::to_string(records.size()).size()));
  const int first_line_columns = kScreenColumns - digits - 41;
  std::string out = std::string(static_cast<std::size_t>(digits - 1), ' ') +
                    "#  Name                            Lines  First line\n";
  const std::vector<std::size_t> chosen = Choose(records, options);
  for (const std::size_t i : chosen) {
    const prf& r = records[i];
    int filled = 0;
    for (int k = 0; k < kShownLines; ++k) filled += LineOf(r, k).empty() ? 0 : 1;
    char head[32];
    // Numbers are the record's place in the store counted from 1, whatever the sort order, because
    // `remove --index` takes them back.
    std::snprintf(head, sizeof head, "%*zu  ", digits, i + 1);
    out += head;
    out += Shown(NameOf(r), kNameColumns, options.color, /*fill=*/true);
    std::snprintf(head, sizeof head, "  %5d  ", filled);
    out += head;
    out += Shown(LineOf(r, 0), first_line_columns, options.color);
    out += '\n';
  }
  const std::string total = std::to_string(records.size()) +
                            (records.size() == 1 ? " profile" : " profiles");
  if (options.pattern.empty()) {
    out += total + "\n";
  } else {
    out += std::to_string(chosen.size()) + " of " + total + " match \"" +
           Printable(options.pattern) + "\"\n";
  }
  return out;
}

std::string ShowText(std::span<const prf> records,
                     const std::vector<std::size_t>& chosen,
                     const ViewOptions& options) {
  constexpr int kLead = 5;  // "%3d  "
  // The markup as written, cut like the rest.
  const auto raw = [](std::string_view text, int columns) {
    std::string out;
    int left = columns;
    // Whether the text fits is known only by trying. On failure the partial result is thrown away
    // and rebuilt one column narrower to make room for the ellipsis.
    if (!AppendFitting(text, &left, &out)) {
      out.clear();
      left = columns - 1;
      (void)AppendFitting(text, &left, &out);
      out += kEllipsis;
    }
    return out;
  };
  std::string out;
  for (const std::size_t i : chosen) {
    const prf& r = records[i];
    const std::string head = "Profile " + std::to_string(i + 1) + ": ";
    // "Profile 3: " takes 11 columns and leaves 69 for the name.
    const int rest = kScreenColumns - static_cast<int>(head.size());
    out += head;
    if (options.markup) {
      out += raw(NameOf(r), rest);
    } else if (options.color) {
      // An attribute byte has the background in its high four bits and the foreground in the low
      // four: background 1 with foreground 15 is 0x1f.
      out += AsItLooks(NameOf(r),
                       static_cast<std::uint8_t>(
                           (screens::kNameBarColors[1] << 4) |
                           screens::kNameBarColors[0]),
                       std::min(rest, screens::kNameBarWidth));
    } else {
      out += Shown(NameOf(r), rest, false);
    }
    out += '\n';
    for (int k = 0; k < kShownLines; ++k) {
      char number[8];
      std::snprintf(number, sizeof number, "%3d  ", k + 1);
      out += number;
      const std::string_view line = LineOf(r, k);
      if (options.markup) {
        out += raw(line, kScreenColumns - kLead);
      } else if (options.color) {
        const int row = screens::kFirstLineRow + k;
        out += AsItLooks(
            line,
            static_cast<std::uint8_t>((screens::LineBarBackground(row) << 4) |
                                      screens::kLineBarForeground),
            screens::kLineBarWidth);
      } else {
        out += Shown(line, kScreenColumns - kLead, false);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace profiles_tool
