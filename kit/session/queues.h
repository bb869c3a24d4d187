// The two queues between the kit and the caller: bytes for the caller, fed
// to the screen model as they are queued, and the keys the caller typed.
// Nothing here waits or writes to the caller.
#ifndef ZBX_KIT_SESSION_QUEUES_H_
#define ZBX_KIT_SESSION_QUEUES_H_

#include <string_view>

namespace kit {

// Feeds the model and queues the bytes for the caller (for a local caller,
// counts them for the console's pace).
void ODQueueBytes(std::string_view bytes);
// Queues (and feeds to the screen model) what the encoder holds back, so
// the model shows what the kit asked for. Never waits.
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

}  // namespace kit

#endif  // ZBX_KIT_SESSION_QUEUES_H_
