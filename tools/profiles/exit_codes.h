// zbx-profiles' exit statuses, shared by every command.
#ifndef ZBX_TOOLS_PROFILES_EXIT_CODES_H_
#define ZBX_TOOLS_PROFILES_EXIT_CODES_H_

namespace profiles_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // also: `check` found problems
inline constexpr int kExitUsage = 2;

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_EXIT_CODES_H_
