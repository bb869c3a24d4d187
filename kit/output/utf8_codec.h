// The caller's character set at the edge of the channel. The kit draws in
// CP437 and its screen model stays CP437; for a caller on a UTF-8 terminal
// the bytes are turned into UTF-8 on the way out, and what the caller types
// back into CP437 on the way in. Pure, over bytes; state lives in the
// objects, so any chunking gives the same result.
#ifndef ZBX_KIT_OUTPUT_UTF8_CODEC_H_
#define ZBX_KIT_OUTPUT_UTF8_CODEC_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/output/encoder.h"

namespace kit {

// CP437 bytes in the caller's terminal language -> UTF-8. Bytes 0x80-0xFF
// become their Unicode glyphs; control codes and escape sequences (all
// below 0x80) pass untouched, except that an ANSI caller's form feed
// becomes ESC[2J ESC[H: xterm-family terminals take form feed as a line
// feed. AVATAR codes keep their raw argument bytes (an attribute, a row and
// column, a count); a repeated character of 0x80 or above is written out
// as often as ^Y asked, since ^Y can carry only one byte.
class Utf8Output final {
 public:
  explicit Utf8Output(TermKind kind) : kind_(kind) {}
  void Convert(std::string_view cp437, std::string* out);

 private:
  enum class State { kGround, kCommand, kArgs, kRepeatChar, kRepeatCount };
  TermKind kind_;
  State state_ = State::kGround;
  int args_left_ = 0;             // raw bytes still to come in kArgs
  std::uint8_t repeat_char_ = 0;  // ^Y's character
};

// UTF-8 from the caller -> CP437. ASCII passes; a character with a CP437
// form of 0x80 or above becomes that byte; anything else (no CP437 form, a
// glyph of a control position such as U+263A, malformed or overlong bytes)
// is dropped. A sequence cut short by the next byte is dropped, and that
// byte is read afresh.
class Utf8Input final {
 public:
  void Convert(std::string_view utf8, std::string* cp437);

 private:
  int need_ = 0;         // continuation bytes still to come
  int length_ = 0;       // of the sequence in progress
  char32_t code_ = 0;
};

// The probe for kAuto: to column 1, a two-byte UTF-8 character, a cursor
// position request (DSR 6, ECMA-48 8.3.35). The caller's terminal answers
// with CPR, ESC [ row ; column R: column 2 means it took the two bytes as
// one character, a UTF-8 terminal (probe_reply.h reads the answer).
// CharsetProbeCleanup() takes the probe off the screen again, whichever
// way it was shown.
std::string_view CharsetProbeBytes();
std::string_view CharsetProbeCleanup();

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_UTF8_CODEC_H_
