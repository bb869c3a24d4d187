// An 80x25 screen decoded by libvterm, an emulator independent of ours, for
// end-to-end tests: feed it the bytes the caller would get and read back
// cells as a CP437 byte and a PC attribute, like kit::ScreenModel.
//
// ANSI only (libvterm knows no AVATAR). Bytes 128-255 are taken as CP437
// and handed to libvterm as their Unicode glyphs; a screen made for a UTF-8
// caller takes them as UTF-8 instead. Either way cells read back through
// the same CP437 table. Where libvterm follows
// xterm and our terminals do not, the stream is adapted:
// - form feed clears the screen and homes the cursor (libvterm: line feed);
// - ESC[2J also homes the cursor;
// - writing column 80 wraps at once (libvterm defers the wrap to the next
//   character), so a character in column 80 is followed by CR LF.
// Other differences are not adapted: ESC[s / ESC[u also save the colour in
// libvterm, and SGR 7 is a reverse flag there (read back as swapped
// colours). Built with Adapt::kNone, it is an xterm-family terminal as
// callers have them: form feed is a line feed, ESC[2J leaves the cursor,
// and the wrap after column 80 waits for the next character.
#ifndef ZBX_TESTS_SUPPORT_VTERM_SCREEN_H_
#define ZBX_TESTS_SUPPORT_VTERM_SCREEN_H_

#include <string>
#include <string_view>

#include "kit/screen/screen_model.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace test_support {

class VtermScreen final {
 public:
  enum class Charset { kCp437, kUtf8 };
  enum class Adapt { kToOurTerminals, kNone };
  explicit VtermScreen(Charset charset = Charset::kCp437,
                       Adapt adapt = Adapt::kToOurTerminals);
  explicit VtermScreen(Adapt adapt) : VtermScreen(Charset::kCp437, adapt) {}
  // A screen of `rows` rows (80 columns), for bytes that must come out the
  // same on a terminal taller than the 25 rows they were made for.
  explicit VtermScreen(int rows, Charset charset = Charset::kCp437,
                       Adapt adapt = Adapt::kToOurTerminals);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Any chunking gives the same screen.
  void Feed(std::string_view bytes);

  // 0-based, like kit::ScreenModel::At(). A cell libvterm leaves empty reads
  // as a blank.
  kit::Cell At(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const;
  int rows() const { return rows_; }

 private:
  enum class Seq { kGround, kEscape, kCsi };

  void FeedByte(unsigned char byte);
  void Write(std::string_view bytes);

  void WriteGlyph(std::string_view utf8);

  const Charset charset_;
  const Adapt adapt_;
  const int rows_;
  std::string utf8_;  // a UTF-8 character not yet complete
  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
  Seq seq_ = Seq::kGround;
  std::string csi_;  // parameter bytes of the CSI in progress
};

// True when every cell and the cursor agree; otherwise false, with up to a
// few differing cells described in *diff (may be null).
bool SameScreen(const kit::ScreenModel& ours, const VtermScreen& vterm,
                std::string* diff);

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_VTERM_SCREEN_H_
