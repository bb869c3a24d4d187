/*
 * Holds the caller's name, empty until main copies it in.
 */
#include "door/globals.h"

char door_sys_name[37] = {};
