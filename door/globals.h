// The program's globals. Each lives for the whole run; the comment names the
// part of the program that writes it.
#ifndef ZBX_DOOR_GLOBALS_H_
#define ZBX_DOOR_GLOBALS_H_

// The caller's BBS user name, copied from od_control.user_name by main after
// start-up; the 37th byte always stays NUL. Read by the roster lookup.
extern char door_sys_name[37];

#endif  // ZBX_DOOR_GLOBALS_H_
