// The cheapest bytes found that take the caller's screen to the one wanted:
// a shortest path over the cells that differ, in reading order, where each
// step writes a cell (with the colour change it needs), rewrites a short
// gap of unchanged cells instead of moving over it, repeats a run (AVATAR
// ^Y; REP where the terminal has it), erases the rest of a line (ESC[K,
// ^V^G) or a stretch of it (ECH) or moves by the cheapest form
// (term_codes.h). The path's pieces, stretches painted in one colour
// without a move, then go out in the cheapest order a short search finds:
// painting every bar of one colour before the next saves more colour
// changes than the moves cost. Pure: reads two screens, appends bytes.
//
// Never writes the bottom-right cell: on the screen model that scrolls. It
// erases it (to a blank in a colour ANSI may erase in), or leaves it.
// A cell written in column 80 leaves the cursor kPendingWrap: later text
// lands right, moves from there are absolute. ANSI erases only in colours
// without bright or blink, which xterm-family terminals drop from erased
// cells.
#ifndef ZBX_KIT_OUTPUT_SCREEN_DIFF_H_
#define ZBX_KIT_OUTPUT_SCREEN_DIFF_H_

#include <string>

#include "kit/output/term_codes.h"
#include "kit/screen/screen_model.h"

namespace kit {

// The caller's terminal as the kit knows it.
struct TermSide {
  const ScreenModel* screen = nullptr;  // the cells and cursor it shows
  CursorKnown cursor = CursorKnown::kNo;
  int attr = kUnknownAttr;
  bool cells_trusted = true;  // false: every cell is written again
  bool extras = false;  // ANSI with ECH, CHA and REP
};

// What the terminal knows after the bytes.
struct DiffEnd {
  CursorKnown cursor = CursorKnown::kYes;
  int attr = kUnknownAttr;
};

// Whether the difference can make the bottom-right cell `cell`.
bool BottomRightErasable(TermKind kind, const Cell& cell);

// Appends to *out the bytes that make `have` show the cells of `want` with
// the cursor at want's. The colour is changed only as cells need it: the
// result says which one the terminal is left in. A cursor left pending
// after column 80 counts as in place when `want` itself has just wrapped
// there. REQUIRES kind is kAnsi or kAvatar, have.screen non-null.
[[nodiscard]] DiffEnd AppendScreenChange(TermKind kind, const TermSide& have,
                                         const ScreenModel& want,
                                         std::string* out);

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_SCREEN_DIFF_H_
