// The two queues between the kit and the caller: bytes for the caller (the
// encoder that made them has taken them up in its model of the caller's
// screen) and the keys the caller typed.
// Nothing here waits or writes to the caller.
#ifndef ZBX_KIT_SESSION_QUEUES_H_
#define ZBX_KIT_SESSION_QUEUES_H_

#include <string_view>

namespace kit {

// Queues bytes the encoder made for the caller (for a local caller, counts
// them for the console's pace).
void ODQueueBytes(std::string_view bytes);
// Queues what the encoder holds back, so the caller's screen (and the
// encoder's model of it) shows what the kit asked for. Never waits.
void ODFlushEncoder();
// ODFlushEncoder, with the colour and cursor asked for sent exactly, even
// where no cell needs them (at the close). Never waits.
void ODSettleEncoder();
// Bytes from the caller, as the transport gave them, into the key queue
// (taken back to CP437 for a UTF-8 caller).
void ODQueueCallerBytes(std::string_view bytes);
// What was queued while the frame ran ahead of a busy link gives way to
// the difference from the caller's screen to the frame. Never waits.
void ODReplacePassedOver();
// An ANSI or AVATAR caller whose bytes reach the model unchanged: the
// caller's screen is known from the bytes written, so what is queued and
// not yet written can be taken back.
bool ODCanTakeBackQueued();
// Takes back what is queued and not yet written: the encoder goes on from
// the caller's screen as written. False, and nothing taken back, while the
// bytes written leave a sequence open or the encoder cannot go from there.
bool ODTakeBackQueued();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_QUEUES_H_
