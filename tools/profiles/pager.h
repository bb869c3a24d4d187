// Long output for a sysop at a terminal goes through a pager: $PAGER, or
// less (with LESS=FRX when LESS is unset: short output just prints, colour
// passes), or more; straight out when none can run.
#ifndef ZBX_TOOLS_PROFILES_PAGER_H_
#define ZBX_TOOLS_PROFILES_PAGER_H_

#include <ostream>
#include <string>

namespace profiles_tool {

// Writes `text` to `out`, or, when `page`, through the pager to the
// standard output that `out` stands for. Waits for the pager to end. A
// pager that cannot be started is named on `err` and `text` goes to `out`.
void PageOut(const std::string& text, bool page, std::ostream& out,
             std::ostream& err);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_PAGER_H_
