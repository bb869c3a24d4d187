/*
 * Defines the shared state once; `profiles` starts without its spare slot.
 */
#include "data/globals.h"

char door_sys_name[37] = {};
on_line_player current{};
int playerfound = 0;
std::vector<prf> profiles;
int record_count = 0;
int i = 0;
