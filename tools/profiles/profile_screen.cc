#include "tools/profiles/profile_screen.h"

#include <cstdint>
#include <string>

#include "fixed_text.h"
#include "kit/output/color_markup.h"
#include "kit/output/encoder.h"
#include "screens/profile_paint.h"

namespace profiles_tool {
namespace {

std::uint8_t Attr(int foreground, int background) {
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

// screens::WriteField and od_printf: control bytes left out, then the
// markup read.
void WriteField(std::string_view field, kit::Encoder* e, std::string* sent) {
  const std::string text = fixed_text::Showable(field);
  for (const kit::MarkupPiece& piece : kit::ParseColorMarkup(text)) {
    if (piece.is_color) {
      e->SetAttr(piece.attr, sent);
    } else {
      e->Text(piece.text, sent);
    }
  }
}

}  // namespace

ScreenCells DrawProfileScreen(const prf& record, std::string_view art) {
  kit::Encoder e(kit::TermKind::kAnsi);
  std::string sent;  // what a caller would get; only its screen matters here
  e.ClearScreen(&sent);
  // A DOS end-of-file mark ends a screen file (a SAUCE record follows).
  if (!art.empty()) e.Raw(art.substr(0, art.find('\x1a')), &sent);

  // The steps of screens::PaintProfile, one for one.
  e.MoveTo(screens::kNameRow, screens::kNameColumn, &sent);
  e.SetAttr(Attr(screens::kNameBarColors[0], screens::kNameBarColors[1]),
            &sent);
  e.Repeat(' ', screens::kNameBarWidth, &sent);
  e.MoveTo(screens::kNameRow, screens::kNameColumn, &sent);
  WriteField(fixed_text::View(record.player_name), &e, &sent);
  for (int row = screens::kFirstLineRow; row <= screens::kLastLineRow; ++row) {
    e.MoveTo(row, screens::kLineColumn, &sent);
    e.SetAttr(
        Attr(screens::kLineBarForeground, screens::LineBarBackground(row)),
        &sent);
    e.Repeat(' ', screens::kLineBarWidth, &sent);
    e.MoveTo(row, screens::kLineColumn, &sent);
    WriteField(fixed_text::View(record.data[row - screens::kFirstLineRow].line),
               &e, &sent);
  }
  e.Flush(&sent);

  ScreenCells cells;
  const kit::ScreenModel& shown = e.shown();
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) cells[r][c] = shown.At(r, c);
  }
  return cells;
}

}  // namespace profiles_tool
