// zbx-profiles: entry point.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "kit/console/terminal_caps.h"
#include "tools/profiles/profiles_cli.h"

// The first argument, the program's own name, is dropped. `--version` counts only as the first
// word and is answered before any directory is entered.
int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::cout << "zbx-profiles " ZBX_VERSION "\n";
    return profiles_tool::kExitOk;
  }
  const bool terminal = ::isatty(STDOUT_FILENO);
  // Colour needs a terminal, a TERM without a problem and no NO_COLOR request; paging needs the
  // terminal alone.
  const bool color = terminal &&
                     kit::TerminalTypeProblem(std::getenv("TERM")).empty() &&
                     !kit::NoColorRequested(std::getenv("NO_COLOR"));
  return profiles_tool::RunProfilesTool(args, std::cout, std::cerr, color,
                                        terminal);
}
