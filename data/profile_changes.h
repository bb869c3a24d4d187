// How much of profile.lst changed under a run since it last read or wrote
// the file: other nodes' saves and the sysop's tool. The save's log entry
// says it ("merged with 2 other changes"). Pure, over the summaries.
#ifndef ZBX_DATA_PROFILE_CHANGES_H_
#define ZBX_DATA_PROFILE_CHANGES_H_

#include <string_view>

#include "data/profile_merge.h"

namespace profile_merge {

// The profiles of `file` (the file's bytes as they are now) that are not
// as `seen` remembers them: each record added, each removed, and each
// whose bytes changed under the same name counted once. 0 when nobody else
// touched the file. Where records stand makes no difference.
[[nodiscard]] int CountChangesSince(const Seen& seen, std::string_view file);

}  // namespace profile_merge

#endif  // ZBX_DATA_PROFILE_CHANGES_H_
