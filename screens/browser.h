// The profile screen: the sample profile, paging through the stored
// profiles with the arrow keys, help, and the way into the editor.
#ifndef ZBX_SCREENS_BROWSER_H_
#define ZBX_SCREENS_BROWSER_H_

// The browse index: the table slot on screen, 0 to record_count, where
// record_count is the sample's slot. Starts at 0 while the first screen shows
// the sample; only check_input_keys moves it.
extern int i;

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
// REQUIRES: 0 <= i <= record_count.
void display_and_change(int i, int edit);

#endif  // ZBX_SCREENS_BROWSER_H_
