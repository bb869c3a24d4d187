// Entry point: hands the program's identity and components to the kit,
// starts the door and runs the caller's way through it.
#include <cstring>

#include "data/globals.h"
#include "door/door.h"
#include "fixed_text.h"
#include "od_kit.h"

int main(int argc, char* argv[]) {
  fixed_text::Assign(od_control.od_prog_name, "Zembrayl 32 bit IGM - Profile");
  fixed_text::Assign(od_control.od_prog_version, "1.32");
  fixed_text::Assign(od_control.od_prog_copyright,
                     "Copyright (C) 2026 the Zembrayl profile door authors");
  od_parse_cmd_line(argc, argv);
  od_control.od_config_file = ODConfigInit;
  od_control.od_mps = ODMPSEnable;
  od_control.od_logfile = ODLogEnable;
  fixed_text::Assign(od_control.od_logfile_name, "ZBX.LOG");
  od_init();
  std::memcpy(door_sys_name, od_control.user_name, 36);
  door_sys_name[36] = '\0';
  door();
  return 0;
}
