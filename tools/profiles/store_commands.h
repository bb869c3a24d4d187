// The commands that work on the store as a whole or on one line of it:
// backup and restore (a copy of every whole record, taken under the door's
// shared lock and put back through its locked, atomic save), check
// --repair, and edit.
#ifndef ZBX_TOOLS_PROFILES_STORE_COMMANDS_H_
#define ZBX_TOOLS_PROFILES_STORE_COMMANDS_H_

#include <string>
#include <vector>

#include "tools/profiles/tool_context.h"

namespace profiles_tool {

// backup FILE: every whole record of profile.lst into FILE (replaced
// atomically when it exists); a torn tail is left out and noted.
int Backup(Context& c, const std::vector<std::string>& args);

// restore FILE: profile.lst becomes FILE's records, which must be a whole
// number of records (what backup writes).
int Restore(Context& c, const std::vector<std::string>& args);

// check --repair: rewrites a store whose size is no whole number of
// records, keeping every whole record, then checks it as `check` does.
int Repair(Context& c);

// edit NAME LINE TEXT [--index N]: line LINE (1-16) of NAME's profile
// becomes TEXT (UTF-8 as export writes it: CP437 glyphs; at most 47 bytes;
// "" blanks it). A name with several profiles needs --index.
int Edit(Context& c, const std::vector<std::string>& args);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_STORE_COMMANDS_H_
