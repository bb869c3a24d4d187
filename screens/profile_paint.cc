#include "screens/profile_paint.h"

#include <cstring>

#include "fixed_text.h"
#include "od_kit.h"

namespace screens {
namespace {

// Longest fixed field written here: a 48-byte line, plus its terminator.
constexpr int kMaxFieldWidth = 48;

}  // namespace

void BlankLineBar(int row) {
  od_set_cursor(row, kLineColumn);
  od_set_color(kLineBarForeground, LineBarBackground(row));
  od_repeat(' ', kLineBarWidth);
  od_set_cursor(row, kLineColumn);
}

void WriteField(const char* field, int width) {
  if (width > kMaxFieldWidth) width = kMaxFieldWidth;
  // Another program may have stored escape sequences; they are not ours to
  // send to the caller.
  const std::string text = fixed_text::Showable(fixed_text::Get(field, width));
  char terminated[kMaxFieldWidth + 1];
  std::memcpy(terminated, text.data(), text.size());
  terminated[text.size()] = '\0';
  od_printf("%s", terminated);
}

void PaintProfile(const prf& record) {
  od_set_cursor(kNameRow, kNameColumn);
  od_set_color(kNameBarColors[0], kNameBarColors[1]);
  od_repeat(' ', kNameBarWidth);
  od_set_cursor(kNameRow, kNameColumn);
  WriteField(record.player_name, sizeof record.player_name);

  od_set_cursor(kFirstLineRow, kLineColumn);
  for (int row = kFirstLineRow; row <= kLastLineRow; ++row) {
    BlankLineBar(row);
    WriteField(record.data[row - kFirstLineRow].line,
               sizeof record.data[0].line);
    od_set_cursor(row + 1, kLineColumn);
  }
}

}  // namespace screens
