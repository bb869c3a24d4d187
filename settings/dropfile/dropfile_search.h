// The drop-file directory search, used with the 11 standard names and with
// a custom drop file's single name.
#ifndef ZBX_SETTINGS_DROPFILE_DROPFILE_SEARCH_H_
#define ZBX_SETTINGS_DROPFILE_DROPFILE_SEARCH_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/dropfile/dos_path.h"

namespace kit {

// What the search looked at, for a sysop checking the set-up: each
// directory in search order, where it came from, and the table names found
// there. The search stops at the first directory with any of them.
struct DropSearchLook {
  std::string dir;     // as searched
  std::string source;  // "info_path", "current directory", "$RA", ...
  struct Entry {
    int index;  // position in `names`
    FoundFile file;
    bool skipped;  // passed over (DORINFO1.DEF after the node's DORINFO)
  };
  std::vector<Entry> found;
  od_platform::Status dir_status;  // why the directory could not be read
  // DORINFOx.DEF files there that are not among `names` (another node's).
  std::vector<std::string> other_dorinfo;
};

struct DropSearchHit {
  int index = -1;    // position in `names`, 0-based
  std::string path;  // directory, separator, name as found on disk
  std::string dir;   // the directory it was found in
};

// Tries info_path (when not empty), the current directory, then $RA,
// $QUICK, $PCB and $BBS, each when set; the first directory holding any of
// `names` (a regular, readable file, name matched without regard to case)
// wins. Each directory is read once, whatever the number of names.
// Within it, table order, with a later entry replacing the choice
// only when more than 10 seconds newer; `skip_after` lets the caller skip
// an entry given the current choice (DORINFO1.DEF after the node's
// DORINFO). A path longer than 79 characters counts as not found.
// `getenv` is injectable for tests. `trace`, when given, receives every
// directory looked at.
std::optional<DropSearchHit> SearchDropDirectories(
    const std::string& info_path, const std::vector<std::string>& names,
    const std::function<bool(int chosen, int candidate)>& skip = nullptr,
    const std::function<const char*(const char*)>& getenv_fn = nullptr,
    std::vector<DropSearchLook>* trace = nullptr);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DROPFILE_SEARCH_H_
