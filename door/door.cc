/*
 * Turns away callers without ANSI or a roster match, and takes the others through loading,
 * drawing, key handling and freeing the table.
 */
#include "door/door.h"

#include "data/globals.h"
#include "data/profile_store.h"
#include "data/roster.h"
#include "data/wait_for_enter.h"
#include "od_kit.h"
#include "screens/browser.h"
#include "screens/splash.h"

void door() {
  if (od_control.user_ansi == 0) {
    od_clr_scr();
    od_printf("\n\r`bright red`Sorry, this is an ANSI intensive IGM.  You "
              "_must_ have");
    od_printf("\n\rANSI enabled to use this.");
    WaitForEnter();
    od_exit(0, false);
  }
  r_player_file();
  if (playerfound == 1) {
    profile();
  } else {
    // Both texts on one line: the caller sees them run together.
    od_printf("\n\rPlayer not found!");
    od_printf("Name Error.");
    WaitForEnter();
  }
  od_set_color(3, 0);
  od_printf("Take care!  We'll see you soon....");
}

void profile() {
  int exit = 0;
  read_file();
  open_screen();
  od_send_file("profile.ans");
  do_default();
  do {
    // The result is passed back in on the next pass; the first nonzero value ends the loop.
    exit = check_input_keys(exit);
  } while (exit == 0);
  // Frees without saving: an edit that write_file has not stored is lost here.
  FreeProfileTable();
}
