// What every zbx-profiles command shares: where it writes, the door
// directory it works in, and the store read and changed the way the door
// reads and saves it.
#ifndef ZBX_TOOLS_PROFILES_TOOL_CONTEXT_H_
#define ZBX_TOOLS_PROFILES_TOOL_CONTEXT_H_

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_io.h"
#include "data/profile_record.h"

namespace profiles_tool {

inline constexpr char kFile[] = "profile.lst";
inline constexpr std::size_t kRecord = profile_record::kRecordSize;

struct Context {
  std::ostream& out;
  std::ostream& err;
  bool color;
  bool page;
  std::string dir;        // as given, for messages
  std::string start_dir;  // where the sysop ran the tool, before -d
};

// Tells the sysop `why` and how to get help; returns kExitUsage.
int Usage(Context& c, const std::string& why);
// "the current directory" or the -d directory, quoted.
std::string InDir(const Context& c);
void SayNoStore(Context& c);
// Whether profile.lst is there (a link to nothing counts: the command then
// says what it is); says so when not.
bool StoreExists(Context& c);
// The store's bytes as the door reads them (shared lock, waiting for a save
// in progress; read again when found replaced). False after telling the
// sysop why not.
bool ReadStore(Context& c, std::string* bytes, int attempts_left = 20);
// The whole records of `bytes`.
std::vector<prf> Records(std::string_view bytes);
// Makes a change through the door's save (profile_io::Change) and reports
// it: `done` on success, the reason otherwise. Returns the exit status.
int Change(Context& c, const profile_io::FileChange& change,
           const std::function<std::string()>& done);
std::string_view NameOf(const prf& r);
// A file named on the command line, from where the sysop ran the tool
// rather than from the door directory; "-" stays as it is.
std::string FromStartDir(const Context& c, const std::string& path);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_TOOL_CONTEXT_H_
