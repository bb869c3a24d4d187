/*
 * Feeds a byte stream to libvterm and reads its screen back as CP437 characters and PC attributes.
 * Feed passes single bytes to FeedByte, which follows escape sequences in `seq_` and `csi_` and
 * gathers UTF-8 in `utf8_`, so a sequence or character may be split between calls. Printable
 * characters reach libvterm through WriteGlyph when adapting, everything else through Write. At
 * turns libvterm's cells back, and SameScreen uses it to compare against a ScreenModel.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <cstdio>
#include <utility>

#include "kit/screen/attr_table.h"
#include "kit/screen/cp437.h"

namespace test_support {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;

// Handles code points up to U+FFFF, in at most three bytes: U+2588 becomes E2 96 88.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A libvterm colour as a PC colour 0-15; `def` for the default colour.
std::uint8_t PcColor(const VTermColor& c, std::uint8_t def) {
  // RGB colours take `def` as well, since they carry no palette index.
  if (!VTERM_COLOR_IS_INDEXED(&c)) return def;  // default fg / bg
  const std::uint8_t idx = c.indexed.idx;
  // ANSI and PC number the colours differently, so the low three bits are mapped and brightness is
  // added apart: index 9, bright red, becomes 4 + 8 = 12.
  return static_cast<std::uint8_t>(kit::AnsiToPcColor(idx & 7) |
                                   (idx >= 8 ? kit::kBright : 0));
}

}  // namespace

VtermScreen::VtermScreen(Charset charset, Adapt adapt)
    : VtermScreen(kit::kScreenRows, charset, adapt) {}

VtermScreen::VtermScreen(int rows, Charset charset, Adapt adapt)
    : charset_(charset),
      adapt_(adapt),
      rows_(rows),
      vt_(vterm_new(rows, kit::kScreenCols)),
      screen_(vterm_obtain_screen(vt_)),
      state_(vterm_obtain_state(vt_)) {
  // UTF-8 mode is needed for CP437 screens too, because their high bytes are sent on as UTF-8
  // glyphs.
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen and state too; both belong to `vt_`.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Write(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtermScreen::Feed(std::string_view bytes) {
  for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
}

void VtermScreen::FeedByte(unsigned char b) {
  const char raw = static_cast<char>(b);
  if (adapt_ == Adapt::kNone) {
    if (b < 0x80 || charset_ == Charset::kUtf8) {
      Write(std::string_view(&raw, 1));
    } else {
      std::string glyph;
      AppendUtf8(kit::Cp437ToUnicode(b), &glyph);
      Write(glyph);
    }
    return;
  }
  if (b < 0x20 || b == 0x7F) utf8_.clear();  // controls cut a character
  if (b == kEsc) {
    seq_ = Seq::kEscape;
    Write(std::string_view(&raw, 1));
    return;
  }
  // Both cancel a sequence in progress, so the text after them is printed again.
  if (b == kCan || b == kSub) seq_ = Seq::kGround;
  if (b < 0x20 || b == 0x7F) {
    // Only in ground state; inside a sequence the form feed goes through as it is, and `seq_`
    // stays put.
    if (b == '\f' && seq_ == Seq::kGround) {
      Write("\x1b[2J\x1b[H");  // form feed clears and homes
    } else {
      Write(std::string_view(&raw, 1));
    }
    return;
  }
  switch (seq_) {
    case Seq::kGround: {
      if (charset_ == Charset::kCp437) {
        std::string glyph;
        AppendUtf8(kit::Cp437ToUnicode(b), &glyph);
        WriteGlyph(glyph);
        return;
      }
      // A byte that is no continuation drops whatever unfinished character came before it.
      if ((b & 0xC0) != 0x80) utf8_.clear();  // a new character starts
      utf8_ += raw;
      const auto lead = static_cast<unsigned char>(utf8_[0]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2
                                 : lead < 0xF0 ? 3 : 4;
      // Holding back a partial character lets WriteGlyph read the cursor once for the whole of it.
      if (utf8_.size() < length) return;
      WriteGlyph(utf8_);
      utf8_.clear();
      return;
    }
    case Seq::kEscape:
      Write(std::string_view(&raw, 1));
      if (b == '[') {
        seq_ = Seq::kCsi;
        csi_.clear();
      } else if (b >= 0x30) {
        // Bytes 0x20-0x2F are intermediates and keep the escape open: in ESC ( B, only the B ends
        // it.
        seq_ = Seq::kGround;
      }
      return;
    case Seq::kCsi:
      Write(std::string_view(&raw, 1));
      if (b < 0x40) {
        csi_ += raw;
        return;
      }
      seq_ = Seq::kGround;
      // Sent after the J has gone through, so the clear is done first. Other parameters, as in
      // ESC[J or ESC[1J, leave the cursor alone.
      if (b == 'J' && csi_ == "2") Write("\x1b[H");  // ANSI.SYS homes on 2J
      return;
  }
}

void VtermScreen::WriteGlyph(std::string_view utf8) {
  VTermPos before;
  // The column must be read before writing: libvterm's cursor stays at 79 after column 79 is
  // filled, which looks the same as having just filled column 78.
  vterm_state_get_cursorpos(state_, &before);
  Write(utf8);
  // Our terminals wrap as soon as column 80 is written.
  if (before.col == kit::kScreenCols - 1) Write("\r\n");
}

kit::Cell VtermScreen::At(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  kit::Cell out;
  if (cell.chars[0] != 0) {
    // A glyph with no CP437 byte shows up as '?'.
    const int b = kit::UnicodeToCp437(cell.chars[0]);
    out.ch = b < 0 ? '?' : static_cast<std::uint8_t>(b);
  }
  std::uint8_t fg = PcColor(cell.fg, 7);
  // The background has three bits; the fourth would land on the attribute's blink bit.
  std::uint8_t bg = PcColor(cell.bg, 0) & 7;
  // Swapped before bold is applied, so bold brightens the foreground as shown. Plain grey on black
  // reversed reads 0x70.
  if (cell.attrs.reverse) std::swap(fg, bg);
  if (cell.attrs.bold) fg |= kit::kBright;
  out.attr = static_cast<std::uint8_t>(fg | (bg << 4) |
                                       (cell.attrs.blink ? kit::kBlink : 0));
  return out;
}

int VtermScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row;
}

int VtermScreen::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col;
}

// Compares the top 25 rows only, even when `vterm` is taller. `*diff` is overwritten in either
// case, and is empty when the screens agree.
bool SameScreen(const kit::ScreenModel& ours, const VtermScreen& vterm,
                std::string* diff) {
  constexpr int kMaxReported = 8;
  int differing = 0;
  std::string report;
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      const kit::Cell a = ours.At(r, c);
      const kit::Cell b = vterm.At(r, c);
      if (a == b) continue;
      // Counting goes on past the limit: 11 differing cells give 8 lines and "3 more cells".
      if (++differing <= kMaxReported) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "row %d col %d: ours 0x%02X/0x%02X, vterm 0x%02X/0x%02X\n",
                      r, c, a.ch, a.attr, b.ch, b.attr);
        report += line;
      }
    }
  }
  if (differing > kMaxReported) {
    report += std::to_string(differing - kMaxReported) + " more cells\n";
  }
  // Checked after that summary, so a cursor mismatch is not counted among the cells.
  if (ours.cursor_row() != vterm.cursor_row() ||
      ours.cursor_col() != vterm.cursor_col()) {
    ++differing;
    report += "cursor: ours " + std::to_string(ours.cursor_row()) + "," +
              std::to_string(ours.cursor_col()) + ", vterm " +
              std::to_string(vterm.cursor_row()) + "," +
              std::to_string(vterm.cursor_col()) + "\n";
  }
  if (diff != nullptr) *diff = report;
  return differing == 0;
}

}  // namespace test_support
