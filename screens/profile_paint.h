// Painting a profile into the profile screen's fixed places: the name bar
// (row 1, columns 27-51, yellow on magenta) and the sixteen line bars
// (rows 2-17, columns 23-70, bright white on cyan for even rows and on grey
// for odd rows). Shared by the browser and the editor.
#ifndef ZBX_SCREENS_PROFILE_PAINT_H_
#define ZBX_SCREENS_PROFILE_PAINT_H_

#include "data/profile_record.h"

namespace screens {

inline constexpr int kNameRow = 1;
inline constexpr int kNameColumn = 27;
inline constexpr int kNameBarWidth = 25;
inline constexpr int kFirstLineRow = 2;
inline constexpr int kLastLineRow = 17;
inline constexpr int kLineColumn = 23;
inline constexpr int kLineBarWidth = profile_record::kLineWidth;
inline constexpr int kMarkerColumn = 22;
// The bars' colours (foreground, background): yellow on magenta for the
// name; bright white on cyan and on grey in turn for the lines.
inline constexpr int kNameBarColors[2] = {14, 5};
constexpr int LineBarBackground(int row) { return row % 2 == 0 ? 3 : 7; }
inline constexpr int kLineBarForeground = 15;
inline constexpr int kPromptRow = 18;

// Colours the line bar of `row` and fills it with spaces; the cursor is left
// at the bar's start, so text typed or written next lands in the bar.
void BlankLineBar(int row);

// Writes a fixed-width text field through od_printf("%s"): its text up to
// the first NUL, and never past the field's end, without control bytes
// (fixed_text::Showable). Colour markup in the text is read by the kit.
void WriteField(const char* field, int width);

// Paints the name bar and the sixteen line bars of `record`; nothing else on
// the screen is touched. Leaves the cursor at row 18, column 23.
void PaintProfile(const prf& record);

}  // namespace screens

#endif  // ZBX_SCREENS_PROFILE_PAINT_H_
