// The caller's keys from before the door's first screen, dropped at the end
// of start-up: they answered the BBS, not the door (Synchronet passes on the
// Enter that ended its menu prompt, which would end the splash unseen).
#include <algorithm>

#include "kit/session/kernel_internal.h"
#include "kit/session/session.h"

namespace kit {

void ODDiscardEarlyKeys() {
  Session& s = ODSession();
  if (!s.transport) return;
  ODPollCallerInput();
  std::erase_if(s.keys, [](const QueuedKey& k) { return k.from_remote; });
}

}  // namespace kit
