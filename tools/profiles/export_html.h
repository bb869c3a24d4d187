// The sector's profiles as one static HTML5 page for the BBS's web site:
// each profile drawn as the profile screen draws it (profile_screen.h), in
// an 80-column monospace grid of coloured cells, CP437 shown as Unicode.
// The page is self-contained: inline CSS, no script, no font or other
// request. Nothing from the store becomes markup: every cell is a glyph,
// escaped, and the bytes the door keeps from callers never reach a cell.
#ifndef ZBX_TOOLS_PROFILES_EXPORT_HTML_H_
#define ZBX_TOOLS_PROFILES_EXPORT_HTML_H_

#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"

namespace profiles_tool {

// A profile to show, and its number in the store (from 1, as `list` has it).
struct PageProfile {
  int number = 0;
  const prf* record = nullptr;
};

struct HtmlPageOptions {
  // The page's title and heading: UTF-8 as a sysop types it; bytes that are
  // no UTF-8 are taken as CP437, and control characters are left out.
  std::string title = "Zembrayl 32 bit IGM - Profile";
  // Shown under the heading when not empty ("2027-01-02 22:15 UTC").
  std::string updated;
  // Draw each profile into `art` (the profile screen's screen file): whole
  // 80x25 screens as the caller sees them. Otherwise only the 17 rows of
  // the bars.
  bool with_art = false;
  std::string_view art;
};

// The page, in UTF-8. Pure.
std::string HtmlPage(const std::vector<PageProfile>& profiles,
                     const HtmlPageOptions& options);

// The CSS colour of each PC colour 0-15, as the page paints them (the VGA
// palette BBS art is drawn for).
extern const char* const kPageColors[16];

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_EXPORT_HTML_H_
