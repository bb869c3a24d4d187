// Moving bytes: output to the caller paced to the link, the caller's input
// into the key queue, and the waits between. A wait keeps the kernel's
// checks and the console going through Session::duties, so the kernel that
// drives the bytes is not called from below.
#ifndef ZBX_KIT_SESSION_IO_LOOP_H_
#define ZBX_KIT_SESSION_IO_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit {

// Queues bytes the encoder made (its shown screen has taken them up) for
// the caller; blocks (running the kernel's duties) while too much is
// waiting for a slow link.
void ODSendBytes(std::string_view bytes);
// Writes everything queued, the encoder's held-back bytes included, at the
// link's pace: waits while about 100 ms of the link's time is in flight,
// reading keys meanwhile; carrier loss ends the door.
void ODFlushOutput();
// Sleeps in poll() until more than `baseline` keys are queued or `until_ms`
// passes, keeping the kernel's checks running. Flushes first.
void ODWaitForInput(std::int64_t until_ms, std::size_t baseline = 0);
// Reads whatever the caller sent into the key queue; never waits.
void ODPollCallerInput();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_IO_LOOP_H_
