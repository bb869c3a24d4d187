// The caller's time limit and the inactivity clock, started once the
// caller is in; the kernel's checks act on them.
#ifndef ZBX_KIT_SESSION_LIMITS_H_
#define ZBX_KIT_SESSION_LIMITS_H_

namespace kit {

// The deadline from od_control.user_timelimit, and the inactivity and
// check clocks, from now.
void ODStartLimits();
// Minutes left before the deadline, a started minute counted whole.
int ODMinutesLeft();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LIMITS_H_
