// The program's globals, all of them. Each is defined in globals.cc, zero at
// program start and alive for the whole run; the comment names the part of
// the program that writes it (its owner) and who reads it.
#ifndef ZBX_DATA_GLOBALS_H_
#define ZBX_DATA_GLOBALS_H_

#include <vector>

#include "data/player_record.h"
#include "data/profile_record.h"

// The caller's BBS user name, copied from od_control.user_name by main after
// start-up; the 37th byte always stays NUL. Read by the roster lookup.
extern char door_sys_name[37];

// The caller's roster entry. r_player_file (the roster lookup) fills `name`
// and `bbs_name` (terminated) when the caller is found and leaves every
// other field zero. Read by the profile editor for the owner's name.
extern on_line_player current;
// 1 after a lookup that found the caller, else 0. Written by r_player_file;
// read by door().
extern int playerfound;

// The profile table, in file order, owned by the profile store. Between
// read_file and FreeProfileTable it holds record_count + 1 entries: the
// profiles, then one zero-filled spare slot at index record_count where the
// editor builds a new profile. The screens read and edit entries in place.
extern std::vector<prf> profiles;
// Profiles in use. Also counts roster records during the lookup; read_file
// resets it. The editor raises it by one after filling the spare slot and
// then calls write_file(), which restores the spare slot.
extern int record_count;

// The browse index of the profile screen: the table slot on screen, 0 to
// record_count, where record_count is the sample's slot. Starts at 0 while
// the first screen shows the sample; only check_input_keys moves it.
extern int i;

#endif  // ZBX_DATA_GLOBALS_H_
