// The one place where the platform stand-ins turn errno into their status
// values and into messages a sysop can act on.
#ifndef ZBX_KIT_PLATFORM_POSIX_STATUS_H_
#define ZBX_KIT_PLATFORM_POSIX_STATUS_H_

#include <string>
#include <string_view>

#include "od_platform.h"

namespace kit {

// The status of a failed open(2) or stat(2). ENOENT and ENOTDIR are
// kNotFound; everything else, permission errors included, is kFailed: only
// a conflicting lock (see IsLockConflict) is worth waiting for.
od_platform::OpenStatus OpenStatusFromErrno(int err);

// True when fcntl(F_OFD_SETLK) failed because another open file holds a
// conflicting lock.
bool IsLockConflict(int err);

// "cannot <action> <path>: <strerror(err)>".
std::string ErrnoMessage(std::string_view action, std::string_view path,
                         int err);

}  // namespace kit

#endif  // ZBX_KIT_PLATFORM_POSIX_STATUS_H_
