// zbx-profiles: the sysop's tool for the shared profile.lst. It reads the
// store the way the door does (shared lock, whole records) and makes every
// change through the door's own locked, atomic save (profile_io::Change),
// applied to the file as it is under the lock, so it is safe while callers
// are on any node.
#ifndef ZBX_TOOLS_PROFILES_PROFILES_CLI_H_
#define ZBX_TOOLS_PROFILES_PROFILES_CLI_H_

#include <iosfwd>
#include <string>
#include <vector>

namespace profiles_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // also: `check` found problems
inline constexpr int kExitUsage = 2;

// Runs the command in `args` (the arguments after the program name) in the
// current directory, or in the one `-d DIR` names. `color`: the output is a
// terminal that shows colour, so `list` and `show` draw the markup as
// colour. `page`: the output is a terminal, so they go through a pager.
// Returns the exit status.
int RunProfilesTool(const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err, bool color, bool page = false);

const std::string& ProfilesHelpText();

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_PROFILES_CLI_H_
