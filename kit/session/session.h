// The kit's live session: the caller's channel, the local console, the
// encoder (whose shown screen is the one model of the caller's screen that
// the console mirrors), the key queue and the limits. Owned by the kit from
// od_init() to exit; reached through ODSession(). A fresh Session() is the
// state od_init starts from.
#ifndef ZBX_KIT_SESSION_SESSION_H_
#define ZBX_KIT_SESSION_SESSION_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/console/console.h"
#include "kit/input/key_decoder.h"
#include "kit/output/encoder.h"
#include "kit/output/utf8_codec.h"
#include "kit/screen/screen_model.h"
#include "kit/session/kit_state.h"
#include "kit/transport/link_pacer.h"
#include "kit/transport/transport.h"

namespace kit {

struct Session {
  std::unique_ptr<Transport> transport;  // null: the caller is at the console
  std::unique_ptr<Console> console;      // null: no local display
  Encoder encoder{TermKind::kAnsi};
  std::string out;              // encoded bytes not yet written to the caller
  LinkPacer pacer;              // how much of `out` the link may take now
  // The caller's screen as the bytes written so far leave it. While keys
  // wait and the link is busy the frame runs ahead of it; what was queued
  // meanwhile is then replaced by the difference from here to the frame.
  // It is the encoder's shown screen as it stood when the link last took
  // all that was queued, and the bytes written since, which are read only
  // for that replacement.
  std::unique_ptr<ScreenModel> sent_model = std::make_unique<ScreenModel>();
  std::string written_ahead;
  bool ran_ahead = false;       // `out` holds screens the caller need not see
  bool sent_at_rest = true;     // the bytes written leave no sequence open
  // A caller on a UTF-8 terminal: the CP437 bytes for the model are turned
  // into UTF-8 for the channel, and typed UTF-8 back into CP437.
  std::optional<Utf8Output> utf8_out;
  std::optional<Utf8Input> utf8_in;
  // After an unanswered character-set probe, a cursor report that comes
  // late is no key; until then it is taken out of the input.
  std::int64_t late_probe_reply_until_ms = 0;
  std::size_t local_backlog = 0;  // bytes drawn for a local caller, unpaced
  std::deque<QueuedKey> keys;   // raw characters, oldest first
  bool caller_is_local = false;  // local mode, or a local call from the BBS

  // Limits, in the clock's seconds / milliseconds.
  std::int64_t deadline_s = 0;       // the caller's time runs out
  std::int64_t last_key_ms = 0;      // for the inactivity limit
  // Inactivity counts only while the door asks for a key with none queued
  // and nothing owed to the caller: this is the last moment it did not
  // (keys waiting, the program at work, a screen going out).
  std::int64_t last_busy_ms = 0;
  bool asking_for_key = false;  // what goes out now is nothing owed
  std::int64_t next_check_ms = 0;    // next timed check
  std::int64_t next_turn_ms = 0;     // od_kernel() does more than look
  std::int64_t next_render_ms = 0;   // next local redraw
  int last_time_warning = 0;         // minutes left when last warned
  bool inactivity_warned = false;

  bool chatting = false;
  bool in_screen_file = false;  // a screen file is on its way: no notices
  bool status_visible = true;
  bool key_help = false;
  std::int64_t key_help_until_ms = 0;
};

Session& ODSession();

// Queues bytes the encoder made (its shown screen has taken them up) for
// the caller; blocks (servicing the kernel) while too much is waiting for a
// slow link.
void ODSendBytes(std::string_view bytes);
// Text for the caller as it stands (no colour markup), through the encoder.
void ODSendText(std::string_view text);
// Queues what the encoder holds back, so the caller's screen (and the
// encoder's model of it) shows what the kit asked for. Never waits.
void ODFlushEncoder();
// ODFlushEncoder, with the colour and cursor asked for sent exactly, even
// where no cell needs them (at the close). Never waits.
void ODSettleEncoder();
// Writes everything queued, the encoder's held-back bytes included, at the
// link's pace: waits while about 100 ms of the link's time is in flight,
// reading keys meanwhile; carrier loss ends the door.
void ODFlushOutput();
// What was queued while the frame ran ahead of a busy link gives way to
// the difference from the caller's screen to the frame. Never waits.
void ODReplacePassedOver();
// Sleeps in poll() until more than `baseline` keys are queued or `until_ms`
// passes, keeping the kernel's checks running. Flushes first.
void ODWaitForInput(std::int64_t until_ms, std::size_t baseline = 0);
// Ends the door for one of the kit's own reasons; the caller is hung up on
// for a lost carrier or the sysop's hang-up.
[[noreturn]] void ODKitExit(KitExit reason);
// The caller's screen as it stood, to draw again after chat or a shell.
struct CallerScreen {
  Cell cells[kScreenRows][kScreenCols];
  int row = 1, col = 1;  // 1-based
  std::uint8_t attr = 0x07;
};
CallerScreen ODSnapshotCaller();
void ODRepaintCaller(const CallerScreen& screen);
// A one-line notice to the caller on the bottom row, cursor and colour kept.
void ODCallerNotice(std::string_view text);
std::int64_t ODNowMs();
std::int64_t ODNowS();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SESSION_H_
