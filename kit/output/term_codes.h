// The caller's terminal languages as byte forms with a price: the colour,
// cursor, repeat and erase codes of ANSI-BBS (ECMA-48) and AVATAR (AVT/0),
// each appended to a byte buffer, and the cost of each in bytes, so that a
// caller can weigh one form against another before it sends any.
//
// Cursor positions are 0-based (row 0-24, column 0-79) here. A cursor that
// is not known exactly (after a form feed, or the pending wrap some
// terminals keep after a character in column 80) is only ever left by an
// absolute move: CUP or ^V^H mean the same on every terminal.
#ifndef ZBX_KIT_OUTPUT_TERM_CODES_H_
#define ZBX_KIT_OUTPUT_TERM_CODES_H_

#include <cstdint>
#include <string>

namespace kit {

enum class TermKind { kPlain, kAnsi, kAvatar };

// Where the terminal's cursor is, as far as the kit can tell.
enum class CursorKnown {
  kYes,          // exactly where the screen model says
  kPendingWrap,  // the model wrapped after column 80; the terminal may not
                 // have yet, so text lands right but only absolute moves do
  kNo,           // nothing but an absolute move is safe
};

inline constexpr int kUnknownAttr = -1;

// The colour change from `from` (kUnknownAttr: not known) to `to`; nothing
// when they are equal. ANSI: SGR with only what differs (attr_table.h).
// AVATAR: ^V^A with the attribute as a raw byte, ^V^B for blink.
void AppendAttr(TermKind kind, int from, std::uint8_t to, std::string* out);
// Bytes AppendAttr would append, counted without building them.
int AttrCost(TermKind kind, int from, std::uint8_t to);

// The shortest move from (from_row, from_col) to (to_row, to_col) among the
// absolute one and, when `known` is kYes, the relative forms (CUU/CUD/CUF/
// CUB, ^V^C..^V^F, CR, LF, BS, and CHA when `cha`). Nothing when already
// there and known. An LF is never trusted to keep the column: some BBSes
// send it on as CR LF. REQUIRES both positions on the screen.
void AppendMove(TermKind kind, int from_row, int from_col, CursorKnown known,
                int to_row, int to_col, std::string* out, bool cha = false);
int MoveCost(TermKind kind, int from_row, int from_col, CursorKnown known,
             int to_row, int to_col, bool cha = false);

// Erase to the end of the line in the current colour: ESC[K (EL, ECMA-48
// 8.3.41) or ^V^G.
void AppendEraseLine(TermKind kind, std::string* out);
int EraseLineCost(TermKind kind);

// Codes past ANSI.SYS, for a terminal known to have them: ECH erases
// `count` characters from the cursor on, in the current colour, and leaves
// the cursor (ECMA-48 8.3.38); REP repeats the character just written
// `count` more times (8.3.103). CSI n X, CSI n b.
void AppendEraseChars(int count, std::string* out);
void AppendRepeatLast(int count, std::string* out);
int CsiCountCost(int count);  // either of them

// AVATAR ^Y: `count` (1-255) copies of the printable `ch`, three bytes.
void AppendAvatarRepeat(std::uint8_t ch, int count, std::string* out);
inline constexpr int kAvatarRepeatCost = 3;
inline constexpr int kAvatarMaxRepeat = 255;

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_TERM_CODES_H_
