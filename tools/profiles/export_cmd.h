// zbx-profiles export --html and --ans: the store read the way the door
// reads it, the page or bulletin made from it, and the file written whole.
#ifndef ZBX_TOOLS_PROFILES_EXPORT_CMD_H_
#define ZBX_TOOLS_PROFILES_EXPORT_CMD_H_

#include <iosfwd>
#include <string>
#include <vector>

namespace profiles_tool {

// True when `args` (after "export") ask for a page or a bulletin.
bool IsScreenExport(const std::vector<std::string>& args);

// Runs `export --html ...` or `export --ans ...` in the current directory
// (the door directory). `start_dir`: where the sysop ran the tool, which a
// relative FILE is named from. The store is read under its shared lock,
// held only while its bytes are copied (waiting up to 10 s for a save in
// progress); the output goes to stdout, or replaces FILE atomically.
// Returns the exit status (kExitOk, kExitFailed, kExitUsage).
int RunScreenExport(const std::vector<std::string>& args,
                    const std::string& start_dir, std::ostream& out,
                    std::ostream& err);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_EXPORT_CMD_H_
