// The program's globals. Each lives for the whole run; the comment names the
// part of the program that writes it. The data globals are declared with
// their record types and included here, so this header lists them all.
#ifndef ZBX_DOOR_GLOBALS_H_
#define ZBX_DOOR_GLOBALS_H_

#include "data/player_record.h"  // current, playerfound: the roster lookup
#include "data/profile_store.h"  // profiles, record_count: the profile store
#include "screens/browser.h"      // i: the browse index of the profile screen

// The caller's BBS user name, copied from od_control.user_name by main after
// start-up; the 37th byte always stays NUL. Read by the roster lookup.
extern char door_sys_name[37];

#endif  // ZBX_DOOR_GLOBALS_H_
