// What `list` and `show` print: profiles chosen by a pattern and put in
// order, each line cut (never wrapped) to fit an 80-column terminal, with
// colour markup taken out of the text, or turned into colour for a
// terminal. Pure functions over the records.
#ifndef ZBX_TOOLS_PROFILES_LIST_VIEW_H_
#define ZBX_TOOLS_PROFILES_LIST_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"

namespace profiles_tool {

inline constexpr int kScreenColumns = 80;

enum class ListOrder { kIndex, kName };

struct ViewOptions {
  ListOrder order = ListOrder::kIndex;
  std::string pattern;  // "" chooses every profile
  bool color = false;   // SGR colour for a terminal, else plain text
  bool markup = false;  // show: the markup as written instead
};

// True when `pattern` occurs, without regard to case (A-Z), in the
// record's name or one of its 16 lines, as written or as callers see it
// (markup taken out).
bool Matches(const prf& record, std::string_view pattern);

// Indexes of the records `options` choose, in its order (by name: the
// name as shown, A-Z without regard to case, then by index).
std::vector<std::size_t> Choose(std::span<const prf> records,
                                const ViewOptions& options);

// `text` as at most `columns` terminal columns: markup taken out (or, with
// `color`, turned into SGR colour and reset at the end), control bytes as
// \xHH, CP437 as its glyphs. Cut text ends in "…". `fill` pads to the
// width.
std::string Shown(std::string_view text, int columns, bool color,
                  bool fill = false);

// A field as callers see it on the profile screen: the bar's colour, the
// text's markup as colour, the rest of the bar, `width` columns.
std::string AsItLooks(std::string_view text, std::uint8_t bar, int width);

// The whole of `list`: a heading, one line per chosen profile (number,
// name, lines filled, first line) and a count.
std::string ListText(std::span<const prf> records, const ViewOptions& options);

// The whole of `show` for the records at `chosen`: each profile's number
// and name, then its 16 lines.
std::string ShowText(std::span<const prf> records,
                     const std::vector<std::size_t>& chosen,
                     const ViewOptions& options);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_LIST_VIEW_H_
