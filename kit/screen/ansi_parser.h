// Byte-stream parser for the ANSI-BBS terminal language (ECMA-48 control
// functions): turns bytes into events for a sink and knows nothing of the
// screen. State lives in the object, so a stream split anywhere gives the
// same events (text may come in several OnText calls; their concatenation is
// the same).
//
// Rules, as ECMA-48 and today's terminals apply them:
// - C0 controls other than ESC, CAN and SUB are executed at once, also in the
//   middle of a sequence, which then goes on.
// - CAN (0x18) and SUB (0x1A) cancel a sequence; ESC anywhere starts a new
//   one.
// - A CSI sequence with more than kMaxCsiParams parameters, a parameter longer
//   than kMaxParamDigits digits, more than kMaxIntermediates intermediate
//   bytes, sub-parameters (':') or a misplaced private marker is read to its
//   final byte and discarded.
// - A byte of 0x80 or above inside a sequence ends the sequence unreported
//   and is then taken as text (screen files are CP437, not 8-bit controls).
#ifndef ZBX_KIT_SCREEN_ANSI_PARSER_H_
#define ZBX_KIT_SCREEN_ANSI_PARSER_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

inline constexpr int kMaxCsiParams = 16;
inline constexpr int kMaxParamDigits = 5;
inline constexpr int kMaxIntermediates = 2;

// The parameters of one CSI sequence. A parameter left empty ("1;;3") or not
// given at all reads as missing; callers read them through Param().
struct CsiParams {
  std::uint8_t marker = 0;  // private marker '<' '=' '>' '?' or 0
  int count = 0;
  std::array<int, kMaxCsiParams> values{};  // -1 = empty

  // Parameter i, or `def` when missing or empty; never below `min`.
  int Param(int i, int def, int min) const;
};

class ParserSink {
 public:
  virtual ~ParserSink() = default;
  // Printable bytes: 0x20-0x7E and 0x80-0xFF.
  virtual void OnText(std::string_view text) = 0;
  // C0 controls except ESC, CAN and SUB; also DEL (0x7F).
  virtual void OnControl(std::uint8_t code) = 0;
  virtual void OnCsi(const CsiParams& params, std::string_view intermediates,
                     std::uint8_t final_byte) = 0;
  // ESC, intermediates (0x20-0x2F), final (0x30-0x7E), other than ESC [.
  virtual void OnEscape(std::string_view intermediates,
                        std::uint8_t final_byte) = 0;
  // A sequence read and dropped as malformed (see the rules above): the
  // terminal may have done anything with it.
  virtual void OnDiscarded() {}
};

class AnsiParser final {
 public:
  // `sink` must outlive the parser.
  explicit AnsiParser(ParserSink* sink) : sink_(sink) {}

  void Feed(std::string_view bytes);
  // Forgets any sequence in progress.
  void Reset();
  // True between the ESC of a sequence and its end.
  bool InSequence() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kEscapeIgnore, kCsi, kCsiIgnore };

  // Handles one byte that is not text in ground state; returns false when
  // the byte must be handled again in ground state.
  bool Step(std::uint8_t byte);
  void StepEscape(std::uint8_t byte);
  void StepCsi(std::uint8_t byte);
  void StartSequence();

  ParserSink* const sink_;
  State state_ = State::kGround;
  CsiParams params_;
  int digits_ = 0;         // digits in the current parameter
  bool saw_param_ = false;  // any parameter byte yet in this CSI
  std::string intermediates_;
};

}  // namespace kit

#endif  // ZBX_KIT_SCREEN_ANSI_PARSER_H_
