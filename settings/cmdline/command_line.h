// The door's command line: options with "-" or "/", recorded into
// od_control and the start-up facts. The parser is pure; od_parse_cmd_line
// (od_kit.h) wraps it and does the printing and the exit.
#ifndef ZBX_SETTINGS_CMDLINE_COMMAND_LINE_H_
#define ZBX_SETTINGS_CMDLINE_COMMAND_LINE_H_

#include <span>
#include <string>

#include "od_kit.h"
#include "settings/cmdline/startup_facts.h"

namespace kit {

struct CmdLineOutcome {
  int exit_code = -1;  // -1: go on with start-up; else end with this code
  std::string text;    // to print on standard output first (help, error)
};

// Parses `args`, the arguments after the program's name, left to right,
// first noting the parse in `facts` and setting user_ansi 1 and
// user_timelimit 60 in `od`. Help gives its text and exit code 1; an option
// without its value gives "Missing parameter for option: <as typed>\n" and
// exit code 1; fields set before that stay set. Unknown words are ignored.
// od->od_config_filename points into facts->config_filename after -C, so
// `facts` must outlive its use.
[[nodiscard]] CmdLineOutcome ParseCommandLine(std::span<const std::string> args,
                                              OdControl* od,
                                              StartupFacts* facts);

// The help text, as HELP prints it.
const std::string& CommandLineHelpText();

}  // namespace kit

#endif  // ZBX_SETTINGS_CMDLINE_COMMAND_LINE_H_
