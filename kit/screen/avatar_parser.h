// Parser for the AVATAR level 0 (AVT/0) codes, in front of the ANSI parser:
// it takes the AVATAR codes out of the stream and hands every other byte on
// to the ANSI parser. Each code becomes the ANSI event that has the same
// effect, so one sink (the screen model) serves both languages:
//
//   ^L            clear screen, attribute back to 3 (AVT/0 default) ->
//                 SGR 0;36, then control 0x0C
//   ^Y ch n       ch repeated n times (n = 0 sends nothing) -> the bytes,
//                 through the ANSI parser as if they had arrived
//   ^V^A attr     colour attr as a raw byte (may be 0); AVT/0 does not blink
//                 through it (bit 7 is dropped) -> SGR 0, then what
//                 differs from grey on black
//   ^V^B          blink on -> SGR 5
//   ^V^C ^V^D     cursor up, down one row -> CUU, CUD
//   ^V^E ^V^F     cursor left, right one column -> CUB, CUF
//   ^V^G          clear to end of line -> EL
//   ^V^H row col  cursor to row, col (1-based bytes) -> CUP
//
// ^V followed by any other byte drops both bytes (reported as discarded). AVATAR codes are
// recognised everywhere, also in the middle of an ANSI sequence (like C0
// controls). Argument bytes are raw: CAN, SUB and ESC inside an AVATAR code
// are arguments, not cancels. State lives in the object; any chunking gives
// the same events.
#ifndef ZBX_KIT_SCREEN_AVATAR_PARSER_H_
#define ZBX_KIT_SCREEN_AVATAR_PARSER_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "kit/screen/ansi_parser.h"

namespace kit {

class AvatarParser final {
 public:
  // Codes go to `sink` as events; other bytes go to `ansi`, which should
  // report to the same sink. Both must outlive the parser.
  AvatarParser(ParserSink* sink, AnsiParser* ansi) : sink_(sink), ansi_(ansi) {}

  void Feed(std::string_view bytes);
  // Forgets any code in progress (the ANSI parser is left as it is).
  void Reset() { state_ = State::kGround; }
  bool InCode() const { return state_ != State::kGround; }

 private:
  enum class State {
    kGround,
    kCommand,   // after ^V
    kAttr,      // ^V^A, waiting for the attribute
    kGotoRow,   // ^V^H
    kGotoCol,
    kRepeatChar,  // ^Y
    kRepeatCount,
  };

  void Step(std::uint8_t byte);
  void Command(std::uint8_t code);
  void Csi(std::uint8_t final_byte, std::initializer_list<int> params);
  void Sgr(std::uint8_t attr);

  ParserSink* const sink_;
  AnsiParser* const ansi_;
  State state_ = State::kGround;
  std::uint8_t arg_ = 0;  // the goto row or the repeated character
};

}  // namespace kit

#endif  // ZBX_KIT_SCREEN_AVATAR_PARSER_H_
