// The program's pause prompt. It sits with the data, the lowest of the
// program's layers, because the roster lookup pauses with it too.
#ifndef ZBX_DATA_WAIT_FOR_ENTER_H_
#define ZBX_DATA_WAIT_FOR_ENTER_H_

// "Press [ENTER] to continue." after a blank line; waits for CR or LF and
// ignores every other key.
void WaitForEnter();

#endif  // ZBX_DATA_WAIT_FOR_ENTER_H_
