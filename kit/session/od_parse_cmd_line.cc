// od_parse_cmd_line: the process-level wrapper of ParseCommandLine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "od_kit.h"
#include "settings/cmdline/command_line.h"

void od_parse_cmd_line(int argc, char* argv[]) {
  if (argv == nullptr) {
    od_control.od_error = 3;
    return;
  }
  std::vector<std::string> args;
  // The program name at index 0 is kept apart, and a null entry ends the copy even when argc
  // claims more.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  kit::ODState().startup.program = argc > 0 && argv[0] ? argv[0] : "zbx";
  kit::ODState().startup.all_args = args;
  const kit::CmdLineOutcome outcome =
      kit::ParseCommandLine(args, &od_control, &kit::ODState().startup);
  if (!outcome.text.empty()) {
    kit::ODPrintStartupText(stdout, outcome.text);
  }
  // A negative code lets start-up go on; 0 and above end the process here, once the text is out.
  if (outcome.exit_code >= 0) std::exit(outcome.exit_code);
}
