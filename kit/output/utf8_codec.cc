/*
 * Two state machines translate between CP437 and UTF-8 one byte at a time, each keeping its own
 * state between calls. On the way out, bytes in the ground state become glyphs, while AVATAR
 * commands and their arguments bypass that step. On the way in, bytes gather into one code point,
 * looked up when its last continuation byte arrives.
 */
#include "kit/output/utf8_codec.h"

#include "kit/screen/cp437.h"

namespace kit {
namespace {

constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCtrlA = 0x01;
constexpr std::uint8_t kCtrlH = 0x08;
constexpr std::uint8_t kCtrlV = 0x16;
constexpr std::uint8_t kCtrlY = 0x19;

// Writes at most three bytes, so `c` must be below 0x10000. U+00E9 takes the middle branch and
// gives C3 A9.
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

void AppendGlyph(std::uint8_t b, std::string* out) {
  if (b < 0x80) {
    *out += static_cast<char>(b);
  } else {
    AppendUtf8(Cp437ToUnicode(b), out);
  }
}

}  // namespace

void Utf8Output::Convert(std::string_view cp437, std::string* out) {
  for (const char ch : cp437) {
    const auto b = static_cast<std::uint8_t>(ch);
    switch (state_) {
      case State::kGround:
        if (kind_ == TermKind::kAvatar && b == kCtrlV) {
          state_ = State::kCommand;
          *out += ch;
        } else if (kind_ == TermKind::kAvatar && b == kCtrlY) {
          // Nothing is written yet, because whether ^Y can be kept depends on the character after
          // it.
          state_ = State::kRepeatChar;
        } else if (kind_ == TermKind::kAnsi && b == kFormFeed) {
          *out += "\x1b[2J\x1b[H";
        } else {
          AppendGlyph(b, out);
        }
        break;
      case State::kCommand:  // ^V^A attr, ^V^H row col; others stand alone
        *out += ch;
        // Counting the arguments keeps a row or column of 22, the same byte as ^V, from starting
        // another command.
        args_left_ = b == kCtrlA ? 1 : b == kCtrlH ? 2 : 0;
        state_ = args_left_ ? State::kArgs : State::kGround;
        break;
      case State::kArgs:
        *out += ch;
        if (--args_left_ == 0) state_ = State::kGround;
        break;
      case State::kRepeatChar:
        repeat_char_ = b;
        state_ = State::kRepeatCount;
        break;
      case State::kRepeatCount:
        if (repeat_char_ < 0x80) {
          *out += static_cast<char>(kCtrlY);
          *out += static_cast<char>(repeat_char_);
          *out += ch;
        } else {
          for (int n = 0; n < b; ++n) AppendGlyph(repeat_char_, out);
        }
        state_ = State::kGround;
        break;
    }
  }
}

void Utf8Input::Convert(std::string_view utf8, std::string* cp437) {
  for (const char ch : utf8) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (need_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (b & 0x3F);
        if (--need_ > 0) continue;
        // Shortest form only: an overlong sequence is no character.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 AF gathers to 0x2F, below the 0x800 least for length 3, so c becomes -1 and the
        // test below drops it.
        const int c = code_ >= kLeast[length_] ? UnicodeToCp437(code_) : -1;
        if (c >= 0x80) *cp437 += static_cast<char>(c);
        continue;
      }
      need_ = 0;  // cut short: read this byte afresh
    }
    // Stray continuation bytes and the leads 0xC0, 0xC1 and 0xF5 up match no branch, so need_
    // stays 0 and they vanish.
    if (b < 0x80) {
      *cp437 += ch;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need_ = length_ = 2;
      code_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = length_ = 3;
      code_ = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = length_ = 4;
      code_ = b & 0x07;
    }
    if (need_ > 0) --need_;  // the lead byte is in
  }
}

std::string_view CharsetProbeBytes() { return "\r\xC3\xA9\x1b[6n"; }
// Two blanks cover both outcomes: one cell on a UTF-8 terminal, two where each byte showed as its
// own character.
std::string_view CharsetProbeCleanup() { return "\r  \r"; }

}  // namespace kit
