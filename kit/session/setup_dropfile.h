// -CHECK's account of the drop-file search: each place looked at, and why
// no drop file was read, as what it is (a permission, another node's file,
// nothing there) with the fix.
#ifndef ZBX_KIT_SESSION_SETUP_DROPFILE_H_
#define ZBX_KIT_SESSION_SETUP_DROPFILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "kit/session/startup_plan.h"

namespace kit {

// "DOOR.SYS (short form)", ... for od_info_type; "none" for others.
const char* DropKindName(std::uint8_t info_type);

// Appends the search's lines: -D/BBSDir, then each directory until the
// one that decided, with the files there.
void ReportDropSearch(const StartupPlan& plan, std::vector<std::string>* lines);

// Why the plan read no drop file, with what to do; `user` is the user the
// door runs as.
std::string NoDropFileReason(const StartupPlan& plan, const std::string& user);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SETUP_DROPFILE_H_
