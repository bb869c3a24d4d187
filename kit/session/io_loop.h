// Moving bytes: output to the caller paced to the link, input from the
// caller into the key queue, and the waits between.
#ifndef ZBX_KIT_SESSION_IO_LOOP_H_
#define ZBX_KIT_SESSION_IO_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit {

// Queues bytes for the caller and feeds them to the screen model; blocks
// (servicing the kernel) while too much is waiting for a slow link.
void ODSendBytes(std::string_view bytes);
// Queues (and feeds to the screen model) what the encoder holds back, so
// the model shows what the kit asked for. Never waits.
void ODFlushEncoder();
// ODFlushEncoder, with the colour and cursor asked for sent exactly, even
// where no cell needs them (at the close). Never waits.
void ODSettleEncoder();
// Writes everything queued, the encoder's held-back bytes included, at the
// link's pace: waits while about 100 ms of the link's time is in flight,
// reading keys meanwhile; carrier loss ends the door.
void ODFlushOutput();
// Sleeps in poll() until more than `baseline` keys are queued or `until_ms`
// passes, keeping the kernel's checks running. Flushes first.
void ODWaitForInput(std::int64_t until_ms, std::size_t baseline = 0);
// Reads whatever the caller sent into the key queue; never waits.
void ODPollCallerInput();
// Bytes from the caller, as the transport gave them, into the key queue
// (taken back to CP437 for a UTF-8 caller).
void ODQueueCallerBytes(std::string_view bytes);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_IO_LOOP_H_
