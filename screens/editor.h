// The profile editor: finds the caller's own profiles by game name, lets the
// caller retype any of the 16 lines, and saves the whole table on leaving.
#ifndef ZBX_SCREENS_EDITOR_H_
#define ZBX_SCREENS_EDITOR_H_

// Edits every profile whose name matches current.name (ASCII letters without
// regard to case), one after the other, or a new profile in the spare slot
// at index record_count when none matches. Each edit ends with a save.
void ChangeInfo();

// The line loop on profile `i`: arrows move the line cursor (rows 2-17,
// column 22), any other key but Q/q retypes the selected line, Q/q leaves.
// A new profile (i == record_count) is named current.name and counted on
// leaving; then the whole table is saved with write_file(). A failed save is
// told to the caller here, on the prompt row, with the Enter pause.
// Called by display_and_change (browser.h) with edit zero, and calls
// display_and_change(0, 1) itself on leaving (and after a failed save): the
// two call each other, one level deep, as the viewing call never edits.
// REQUIRES: 0 <= i <= record_count < profiles.size().
void input_and_move(int i);

#endif  // ZBX_SCREENS_EDITOR_H_
