// The caller's way through the door: the ANSI check, the roster lookup, the
// profile screens and the good-bye.
#ifndef ZBX_DOOR_DOOR_H_
#define ZBX_DOOR_DOOR_H_

void door();
void profile();
void WaitForEnter();

#endif  // ZBX_DOOR_DOOR_H_
