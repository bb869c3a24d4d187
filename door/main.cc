// Entry point: hands the program's identity and components to the kit,
// starts the door and runs the caller's way through it.
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "data/globals.h"
#include "data/roster.h"
#include "door/door.h"
#include "fixed_text.h"
#include "od_kit.h"

namespace {

// What the set-up check (-CHECK) looks for in the door directory.
constexpr OdDoorFile kDoorFiles[] = {
    {"propen.ans", true, "title screen"},
    {"profile.ans", true, "profile screen"},
    {"prhelp.ans", true, "help screen"},
    {"prline.ans", true, "editor prompt"},
    {"prline2.ans", true, "editor prompt after a save"},
    {"pr.ans", false, "shown when author.off exists"},
    {"author.off", false, "marker: hide the sample profile"},
    {"player.lst", true, "the game's roster"},
    {"profile.lst", false, "the profiles; made on the first run"},
    {nullptr, false, nullptr},
};

// -CHECK: a caller without a character in player.lst only gets the
// not-found texts.
bool CheckCaller(const char* door_dir, const char* user_name, char* about,
                 std::size_t about_size) {
  std::string text;
  const bool found = RosterHoldsCaller(door_dir, user_name, &text);
  fixed_text::SetTerminated(std::span<char>(about, about_size), text);
  return found;
}

}  // namespace

int main(int argc, char* argv[]) {
  od_catch_hangup_signals();  // a BBS may hang up at once
  fixed_text::Assign(od_control.od_prog_name, "Zembrayl 32 bit IGM - Profile");
  fixed_text::Assign(od_control.od_prog_version, ZBX_VERSION);
  fixed_text::Assign(od_control.od_prog_copyright,
                     "Copyright (C) 2026 the Zembrayl profile door authors");
  od_control.od_check_files = kDoorFiles;
  od_control.od_check_needs_ansi = 1;
  od_control.od_check_caller = CheckCaller;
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
