// The caller's keys from before the door's first screen, dropped at the end
// of start-up: they answered the BBS, not the door.
#ifndef ZBX_KIT_SESSION_EARLY_KEYS_H_
#define ZBX_KIT_SESSION_EARLY_KEYS_H_

namespace kit {

// Drops the caller's keys that came before the door's first screen: a BBS
// may pass on the Enter that ended its own menu prompt. Start-up, before
// the character-set probe (which keeps what is typed during it).
void ODDiscardEarlyKeys();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_EARLY_KEYS_H_
