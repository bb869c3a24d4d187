// The caller's way through the door: the ANSI check, the roster lookup, the
// profile screens and the good-bye.
#ifndef ZBX_DOOR_DOOR_H_
#define ZBX_DOOR_DOOR_H_

// Refuses a caller without ANSI ("you must have ANSI", the pause, then
// od_exit(0, 0); AVATAR alone is not enough). Otherwise looks the caller up,
// runs profile() for a found caller or says "Player not found!Name Error."
// and pauses, and ends with the cyan farewell where the cursor stands.
void door();

// The profile screens: loads the table, the splash, profile.ans and the
// sample, then one input event per pass until the caller leaves; frees the
// table. REQUIRES: the caller was found (current.name is set).
void profile();

#endif  // ZBX_DOOR_DOOR_H_
