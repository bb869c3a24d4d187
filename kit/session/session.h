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

// What a wait in io_loop.cc does meanwhile: the kernel's turn, its checks
// and the console. The kernel drives the moving of bytes and gives these
// (ODKernelDuties) when the session opens; the waits reach it only here.
struct WaitDuties {
  void (*turn)() = nullptr;  // od_kernel()'s turn
  void (*timed_checks)(bool allow_output) = nullptr;
  void (*poll_console)() = nullptr;
  void (*render_console)(bool force) = nullptr;
};

struct Session {
  std::unique_ptr<Transport> transport;  // null: the caller is at the console
  std::unique_ptr<Console> console;      // null: no local display
  WaitDuties duties;  // none until the session opens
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
  // A notice to a caller at the console, standing on the status line that
  // covers the caller's notice row; since when.
  std::string console_notice;
  std::int64_t console_notice_ms = 0;

  bool chatting = false;
  bool in_screen_file = false;  // a screen file is on its way: no notices
  // A screen file held in the frame (held_file.h): its stop and pause
  // keys are watched until the caller's screen shows it.
  bool held_file = false;
  bool held_file_typing_ahead = false;
  bool held_file_paused = false;
  bool status_visible = true;
  bool key_help = false;
  std::int64_t key_help_until_ms = 0;
};

// The one session, made on first use (the exit handler's registration
// makes it early, so it outlives the handler).
Session& ODSession();

// While one lives, the door asks for a key: the time counts as the
// caller's inactivity unless keys are queued, and output meanwhile is no
// screen the caller waits for.
class AskingForKey {
 public:
  AskingForKey();
  ~AskingForKey();
  AskingForKey(const AskingForKey&) = delete;
  AskingForKey& operator=(const AskingForKey&) = delete;

 private:
  bool was_;
};

}  // namespace kit

#endif  // ZBX_KIT_SESSION_SESSION_H_
