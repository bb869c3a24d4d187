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
// Deferred output (the default). A colour is sent only when a character is
// about to be written in it, so SetAttr, SetAttr sends only the second. A
// run of spaces from Repeat that stays on one row and ends before column 80
// is held back: a move back into it and text written over it in the run's
// colour cost nothing extra, since only the cells the text leaves uncovered
// are sent. Anything else (text in another colour included) sends what is
// held first. Between calls the terminal may therefore lag behind state();
// Flush() catches it up.
//
// After a character in column 80 the cursor becomes unknown: real terminals
// defer the wrap, the screen model wraps at once, and an absolute move is
// right on both. Form feed homes the cursor; on AVATAR it also sets the
// attribute to 3 (AVT/0), on ANSI it keeps it.
#ifndef ZBX_KIT_OUTPUT_ENCODER_H_
#define ZBX_KIT_OUTPUT_ENCODER_H_

#include <cstdint>
#include <optional>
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

// How much the encoder may hold back. kAtOnce sends every operation when it
// is made (for comparison in tests and benchmarks).
enum class Deferral { kAtOnce, kDeferred };

class Encoder {
 public:
  explicit Encoder(TermKind kind, Deferral deferral = Deferral::kDeferred)
      : kind_(kind), deferral_(deferral) {}
  TermKind kind() const { return kind_; }
  // The screen as the kit sees it: the colour the next character gets and
  // where it goes. The terminal reaches it at the next write or Flush().
  const TermState& state() const { return want_; }
  // What the bytes appended so far leave on the terminal.
  const TermState& terminal() const { return term_; }
  // True while a run of spaces is held back.
  bool holding() const { return run_.has_value(); }
  // After bytes the encoder did not make (a screen file), the kit tells it
  // what the terminal now holds. Anything held back is dropped: call
  // Flush() or Raw() before the other bytes go out.
  void Sync(const TermState& state);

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
  // Bytes passed through unchanged, after whatever is held back and the
  // colour and cursor the kit asked for; the terminal state becomes unknown.
  void Raw(std::string_view bytes, std::string* out);
  // Sends whatever is held back, so that the terminal holds state(). Call
  // before the bytes go to the caller and before anyone reads a screen fed
  // with them.
  void Flush(std::string* out);

 private:
  struct Run {  // cells not yet sent; the terminal's cursor is at `col`
    int row;
    int col;
    int count;
    std::uint8_t attr;
  };

  bool InsideRun(int row, int col) const;
  void SendRun(std::string* out);       // the held run, if any
  void CatchUp(std::string* out);       // held run, then cursor to want_
  void SendAttr(int attr, std::string* out);
  void SendMove(int row, int col, std::string* out);
  void SendRepeat(std::uint8_t ch, int count, std::string* out);
  void TrackText(std::string_view text);

  TermKind kind_;
  Deferral deferral_;
  TermState term_;   // what the terminal holds
  TermState want_;   // what the kit asked for; differs only while deferred
  std::optional<Run> run_;
};

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_ENCODER_H_
