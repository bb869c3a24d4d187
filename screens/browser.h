// The profile screen: the sample profile, paging through the stored
// profiles with the arrow keys, help, and the way into the editor.
#ifndef ZBX_SCREENS_BROWSER_H_
#define ZBX_SCREENS_BROWSER_H_

// The browse index `i` is declared in data/globals.h.

// Paints the sample profile "Default Dude" into the name bar and line bars,
// or sends pr.ans instead when a normal file author.off is in the current
// directory (looked for on every call).
void do_default();

// Waits for one input event and acts on it. Returns 1 once the caller asked
// to leave ("Q" or "q"), otherwise 0; `exit` is the caller's loop flag and
// is not used.
int check_input_keys(int exit);

// edit nonzero: views slot `i` (the sample for i >= record_count).
// edit zero: paints profile `i` (nothing for the new slot record_count) and
// runs the line editor on it. Leaves the cursor at row 1, column 1.
// Calls input_and_move (editor.h) when edit is zero, and input_and_move calls
// display_and_change(0, 1) back when the caller leaves it: the two call each
// other, one level deep, as the viewing call never edits.
// REQUIRES: 0 <= i <= record_count.
void display_and_change(int i, int edit);

#endif  // ZBX_SCREENS_BROWSER_H_
