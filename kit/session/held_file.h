// A screen file held in the frame on a link too slow for it to go out
// unnoticed: its difference goes with what the program draws over it, and
// until the caller's screen shows it, the caller's stop and pause keys keep
// their meaning (flow_keys.h). A stop takes the file's cells not yet
// written out of the frame; a pause holds the output until the next key.
// Only for a caller whose queued bytes can be taken back (queues.h).
#ifndef ZBX_KIT_SESSION_HELD_FILE_H_
#define ZBX_KIT_SESSION_HELD_FILE_H_

#include <cstddef>

namespace kit {

// After the encoder's BeginFile() put a file through the frame: holds it
// there, or returns false (nothing changed) where it cannot be held.
bool ODHoldFileInFrame();
// The keys queued from `from` on, just now.
void ODHeldFileKeys(std::size_t from);
// A pause key stopped the output.
bool ODHeldFilePaused();
// The link took all that was queued: the hold ends once the caller's
// screen shows the file.
void ODHeldFileCaughtUp();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_HELD_FILE_H_
