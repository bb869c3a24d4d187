// What `check` finds wrong in profile.lst's bytes: a size that is no whole
// number of records, records without a name, duplicate names, lines that
// fill their field without a terminator, and text bytes that would move a
// caller's cursor or change their terminal's state (control codes, which
// include ESC, the AVATAR codes and the DOS line-drawing moves).
#ifndef ZBX_TOOLS_PROFILES_STORE_CHECK_H_
#define ZBX_TOOLS_PROFILES_STORE_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

namespace profiles_tool {

struct Finding {
  bool problem;      // false: worth knowing, but the door is fine with it
  std::string text;  // one line, without the file name
};

// Every finding in `bytes`, in file order (the size first). Records count
// from 1, lines from 1, as `list` and `show` number them.
std::vector<Finding> CheckStore(std::string_view bytes);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_STORE_CHECK_H_
