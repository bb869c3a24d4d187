// Turns what the kit wants on the caller's screen into the fewest bytes of
// the caller's terminal language. Pure: it knows what the terminal holds
// (attribute, cursor when known) and appends to a byte buffer (std::string,
// may hold NUL: the AVATAR colour code carries the attribute as a raw byte).
//
// ANSI: SGR with only the parameters that differ, a reset only when bright
// or blink must go off or the attribute is unknown; the shortest of CUP,
// CUU/CUD/CUF/CUB and CR forms; repeats as the characters themselves.
// AVATAR (AVT/0): ^V^A attr (+ ^V^B for blink), ^V^H goto (or one ^V^C..^V^F
// step, or CR, when shorter), ^Y ch n for runs of four or more.
// Plain: text only; SetAttr and MoveTo send nothing.
//
// After a character in column 80 the cursor becomes unknown: real terminals
// defer the wrap, the screen model wraps at once, and an absolute move is
// right on both. Form feed homes the cursor; on AVATAR it also sets the
// attribute to 3 (AVT/0), on ANSI it keeps it.
#ifndef ZBX_KIT_OUTPUT_ENCODER_H_
#define ZBX_KIT_OUTPUT_ENCODER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

enum class TermKind { kPlain, kAnsi, kAvatar };

// What the caller's terminal holds; -1 = not known. Rows and columns 1-based.
struct TermState {
  int attr = -1;
  int row = -1;
  int col = -1;
  bool operator==(const TermState&) const = default;
};

class Encoder {
 public:
  explicit Encoder(TermKind kind) : kind_(kind) {}
  TermKind kind() const { return kind_; }
  const TermState& state() const { return state_; }
  // After bytes the encoder did not make (a screen file), the kit tells it
  // what the terminal now holds.
  void Sync(const TermState& state) { state_ = state; }

  // Plain text terminals get no colour or cursor bytes.
  void SetAttr(std::uint8_t attr, std::string* out);
  // REQUIRES row, col >= 1; a row past 25 or column past 80 is taken as 25
  // or 80, where a terminal would clamp it.
  void MoveTo(int row, int col, std::string* out);
  // `count` copies of `ch`; nothing when count <= 0.
  void Repeat(std::uint8_t ch, int count, std::string* out);
  void ClearScreen(std::string* out);  // form feed
  // Text to show; tracks the cursor over printable bytes, CR, LF, BS and
  // form feed. TAB makes the column unknown, ESC (and on AVATAR ^V, ^Y) the
  // whole state.
  void Text(std::string_view text, std::string* out);
  // Bytes passed through unchanged; the terminal state becomes unknown.
  void Raw(std::string_view bytes, std::string* out);

 private:
  void TrackText(std::string_view text);

  TermKind kind_;
  TermState state_;
};

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_ENCODER_H_
