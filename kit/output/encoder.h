// Turns what the kit wants on the caller's screen into the fewest bytes of
// the caller's terminal language. Pure: it knows what the terminal holds
// (attribute, cursor when known) and appends to a byte buffer (std::string,
// may hold NUL: the AVATAR colour code carries the attribute as a raw byte).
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
  void MoveTo(int row, int col, std::string* out);  // REQUIRES row, col >= 1
  void Repeat(std::uint8_t ch, int count, std::string* out);
  void ClearScreen(std::string* out);  // form feed
  // Text to show; tracks the cursor over printable bytes, CR, LF and BS.
  void Text(std::string_view text, std::string* out);
  // Bytes passed through unchanged; the terminal state becomes unknown.
  void Raw(std::string_view bytes, std::string* out);

 private:
  TermKind kind_;
  TermState state_;
};

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_ENCODER_H_
