// The output calls: everything the caller should see becomes encoded bytes
// that go to the caller and to the screen model alike.
#include "kit/session/output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "kit/output/color_markup.h"
#include "kit/session/io_loop.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"
#include "od_kit.h"

namespace {

// Counts the terminating NUL, so one od_printf call passes on at most 511 bytes, colour markup
// included.
constexpr std::size_t kPrintfLimit = 512;

bool Started() { return kit::ODState().started; }

bool SendsColour() { return od_control.user_ansi || od_control.user_avatar; }

void SetAttr(std::uint8_t attr) {
  // Without colour the encoder is not told either, so its own state stays as it was.
  if (!SendsColour()) return;
  std::string bytes;
  kit::ODSession().encoder.SetAttr(attr, &bytes);
  kit::ODSendBytes(bytes);
}

}  // namespace

void od_printf(const char* format, ...) {
  if (!Started()) return;
  char buffer[kPrintfLimit];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the full text would have had: 600 is cut to 511, while 20 stays
  // 20.
  const std::size_t len =
      std::min(static_cast<std::size_t>(n), kPrintfLimit - 1);
  // Markup is parsed after formatting, so colour codes inside a %s argument take effect too.
  for (const kit::MarkupPiece& piece :
       kit::ParseColorMarkup(std::string_view(buffer, len))) {
    if (piece.is_color) {
      SetAttr(piece.attr);
    } else {
      kit::ODSendText(piece.text);
    }
  }
}

namespace kit {

void ODSendText(std::string_view text) {
  std::string bytes;
  ODSession().encoder.Text(text, &bytes);
  ODSendBytes(bytes);
}

}  // namespace kit

// Percent signs and markup go out as they stand, and the limit of od_printf does not apply.
void od_disp_str(const char* text) {
  if (!Started()) return;
  kit::ODSendText(text);
}

void od_set_attrib(int attribute) {
  if (!Started()) return;
  SetAttr(static_cast<std::uint8_t>(attribute));
}

void od_set_color(int foreground, int background) {
  // Background goes in the high four bits, foreground in the low: 14 on 1 gives 0x1E. Higher bits
  // are dropped, so 17 counts as 1.
  od_set_attrib(((background & 0x0F) << 4) | (foreground & 0x0F));
}

bool od_set_cursor(int row, int column) {
  // Rows and columns count from 1, so 0 is refused whether or not the door has started.
  if (row < 1 || column < 1) return false;
  if (!Started()) return false;
  std::string bytes;
  kit::ODSession().encoder.MoveTo(row, column, &bytes);
  kit::ODSendBytes(bytes);
  return true;
}

void od_clr_scr() {
  if (!Started()) return;
  // Without bit 0x02 in user_attribute the call sends nothing, unless od_always_clear overrides
  // it.
  const bool clearing_on = (od_control.user_attribute & 0x02) != 0;
  if (!clearing_on && !od_control.od_always_clear) return;
  std::string bytes;
  kit::ODSession().encoder.ClearScreen(&bytes);
  kit::ODSendBytes(bytes);
}

void od_repeat(char value, std::uint8_t times) {
  if (!Started() || times == 0) return;
  std::string bytes;
  kit::ODSession().encoder.Repeat(static_cast<std::uint8_t>(value), times,
                                  &bytes);
  kit::ODSendBytes(bytes);
}
