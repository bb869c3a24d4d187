/*
 * Prints a coloured prompt, then blocks in od_get_answer until Enter.
 */
#include "data/wait_for_enter.h"

#include "od_kit.h"

void WaitForEnter() {
  od_printf("\n\r\n\r");
  od_printf("`cyan`Press `green`[ENTER]`cyan` to continue.\n\r");
  od_get_answer("\n\r");
}
