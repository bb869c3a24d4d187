#include "tools/profiles/export_ans.h"

#include <cstdint>

#include "kit/output/encoder.h"
#include "tools/profiles/profile_screen.h"

namespace profiles_tool {
namespace {

constexpr std::uint8_t kDefaultAttr = 0x07;

// Draws the cells of `row` that are not blank into the encoder's row
// `screen_row` (1-based), run by run.
void DrawRow(const std::array<kit::Cell, kit::kScreenCols>& row, int screen_row,
             kit::Encoder* e, std::string* out) {
  int c = 0;
  while (c < kit::kScreenCols) {
    if (row[c] == kit::Cell{}) {
      ++c;
      continue;
    }
    const std::uint8_t attr = row[c].attr;
    const int start = c;
    std::string text;
    for (; c < kit::kScreenCols && row[c].attr == attr &&
           !(row[c] == kit::Cell{});
         ++c) {
      text.push_back(static_cast<char>(row[c].ch));
    }
    e->MoveTo(screen_row, start + 1, out);
    e->SetAttr(attr, out);
    e->Text(text, out);
  }
}

}  // namespace

std::string Bulletin(const std::vector<const prf*>& profiles,
                     kit::TermKind kind) {
  kit::Encoder e(kind);
  std::string out;
  e.SetAttr(kDefaultAttr, &out);
  if (kind == kit::TermKind::kAnsi) {
    // ED 2 (ECMA-48 8.3.39) and CUP: a form feed is a line feed on many of
    // the terminals a BBS passes a bulletin to.
    e.Raw("\x1b[2J\x1b[H", &out);
  } else {
    e.ClearScreen(&out);  // AVT/0 ^L clears and homes
  }
  int screen_row = 1;
  bool first_row = true;
  const auto next_row = [&] {
    if (first_row) {
      first_row = false;
      return;
    }
    e.SetAttr(kDefaultAttr, &out);
    e.Raw("\r\n", &out);
    if (screen_row < kit::kScreenRows) ++screen_row;
  };
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    const ScreenCells cells = DrawProfileScreen(*profiles[k], {});
    if (k > 0) next_row();  // the blank row between two profiles
    for (int r = 0; r < kProfileRows; ++r) {
      next_row();
      DrawRow(cells[r], screen_row, &e, &out);
      e.Flush(&out);
    }
  }
  e.SetAttr(kDefaultAttr, &out);
  e.Raw("\r\n", &out);
  return out;
}

}  // namespace profiles_tool
