// What the command line told start-up beyond od_control's fields.
#ifndef ZBX_SETTINGS_CMDLINE_STARTUP_FACTS_H_
#define ZBX_SETTINGS_CMDLINE_STARTUP_FACTS_H_

#include <string>
#include <vector>

namespace kit {

struct StartupFacts {
  bool cmdline_parsed = false;
  bool speed_given = false;  // -B
  bool port_given = false;   // -P
  bool use_stdio = false;    // -STDIO: the caller is on stdin/stdout
  bool handle_given = false;  // -HANDLE, whatever its value
  bool utf8 = false;          // -UTF8: the caller's terminal is a UTF-8 one
  bool check_setup = false;   // -CHECK: report the set-up, start nothing
  char config_filename[80] = {};  // od_control.od_config_filename points here
  // -D whole; od_control.info_path keeps what fits of it (see UncutPath).
  std::string info_path;
  std::string trace_path;  // -TRACE FILE
  // Words that look like options but are none (ignored, as DOS doors did).
  std::vector<std::string> unknown_options;
  // The program's name and its arguments as given, for -CHECK's advice.
  std::string program;
  std::vector<std::string> all_args;
};

}  // namespace kit

#endif  // ZBX_SETTINGS_CMDLINE_STARTUP_FACTS_H_
