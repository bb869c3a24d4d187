// Configuration settings held back until the end of start-up.
#ifndef ZBX_SETTINGS_CONFIG_HELD_SETTINGS_H_
#define ZBX_SETTINGS_CONFIG_HELD_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/platform/personality.h"
#include "settings/config/auto_switch.h"
#include "settings/config/caller_charset.h"

namespace kit {

struct HeldSettings {
  std::optional<std::uint16_t> node;
  std::optional<std::uint32_t> locked_bps;
  std::optional<std::int16_t> serial_port;
  std::optional<std::string> sysop_name;   // at most 39 characters
  std::optional<std::string> system_name;  // at most 39 characters
  std::optional<std::uint16_t> page_start_min;  // today's paging window
  std::optional<std::uint16_t> page_end_min;
  std::optional<std::int16_t> inactivity;
  std::optional<std::uint8_t> page_duration;
  std::optional<std::string> door_dir;       // up to the system's path limit
  std::optional<std::string> remembered_dir;  // current when DoorDir was read
  // BBSDir whole; od_control.info_path keeps what fits of it (UncutPath).
  std::string info_path;
  bool custom_file_read = false;  // the custom drop file is the caller's
  Personality personality = Personality::kStandard;
  std::optional<CallerCharset> charset;  // CharacterSet
  std::optional<ExtendedCodes> extended_codes;  // ExtendedCodes
  AutoSwitch telnet = AutoSwitch::kAuto;         // Telnet
  AutoSwitch local_console = AutoSwitch::kAuto;  // LocalConsole
  std::optional<std::string> trace_path;  // TraceFile

  // Where settings came from, for a sysop checking the set-up: line
  // numbers (1-based, 0 when not given) and the lines the reader skipped.
  int bbs_dir_line = 0;
  int door_dir_line = 0;
  int log_file_line = 0;
  int node_line = 0;
  std::vector<std::string> unknown_keywords;  // "line 4: CHARSET"
  std::vector<int> long_lines;  // longer than a line may be: read in pieces
};

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_HELD_SETTINGS_H_
