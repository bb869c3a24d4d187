// od_kernel and the kit's own checks: carrier, the caller's time limit,
// keyboard inactivity, the sysop's keys and the status line.
#include "kit/session/kernel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "fixed_text.h"
#include "kit/console/status_line.h"
#include "kit/session/caller_screen.h"
#include "kit/session/hangup_signals.h"
#include "kit/session/held_file.h"
#include "kit/session/io_loop.h"
#include "kit/session/kit_state.h"
#include "kit/session/limits.h"
#include "kit/session/queues.h"
#include "kit/session/session.h"
#include "kit/session/shutdown.h"
#include "kit/session/sysop_chat.h"
#include "od_kit.h"

namespace kit {
namespace {

constexpr std::int64_t kCheckEveryMs = 200;
// od_kernel() may be called after every record of a large file: between its
// turns it only reads the clock.
constexpr std::int64_t kTurnEveryMs = 100;
constexpr std::int64_t kRenderEveryMs = 40;
constexpr std::int64_t kSysopTimeStep = 5;  // minutes per more/less-time key
// A notice on the status line stands this long at least, and then until
// the caller has pressed a key since it came: one typed meanwhile does not
// wipe it unread, and one left at an idle door is there on coming back.
constexpr std::int64_t kConsoleNoticeMs = 10000;

// The start minute is inside the window and the end minute outside. A start after the end wraps
// past midnight: with 1320 to 120, minutes 1380 and 60 are open and 120 is closed. Equal values
// leave it open all day.
bool PageWindowOpen(int minute_of_day) {
  const int start = od_control.od_pagestartmin;
  const int end = od_control.od_pageendmin;
  if (start == end) return true;
  if (start < end) return minute_of_day >= start && minute_of_day < end;
  return minute_of_day >= start || minute_of_day < end;
}

void UpdateStatusLine() {
  Session& s = ODSession();
  if (!s.console) return;
  const std::time_t now = static_cast<std::time_t>(ODNowS());
  std::tm local{};
  localtime_r(&now, &local);
  StatusInput input;
  input.control = &od_control;
  input.minutes_left = ODMinutesLeft();
  input.page_window_open = PageWindowOpen(local.tm_hour * 60 + local.tm_min);
  input.chatting = s.chatting;
  input.key_help = s.key_help;
  input.notice = s.console_notice;
  input.hour = local.tm_hour;
  input.minute = local.tm_min;
  s.console->SetStatus(
      BuildStatusRows(ODState().held.personality, input),
      s.status_visible);
}

void CheckTimeLeft(bool allow_output) {
  Session& s = ODSession();
  const std::int64_t now = ODNowS();
  if (now >= s.deadline_s) ODKitExit(KitExit::kTimeExpired);
  const int left = ODMinutesLeft();
  od_control.user_timelimit = static_cast<std::int16_t>(left);
  // The deadline and user_timelimit are handled even inside a flush. A warning skipped here is not
  // recorded, so it can still go out on a later check within the same minute.
  if (!allow_output) return;
  // Warn as the last minutes start, once each.
  if ((left == 5 || left == 2 || left == 1) && left < s.last_time_warning) {
    s.last_time_warning = left;
    char text[80];
    std::snprintf(text, sizeof text,
                  "Warning: only %d minute%s left in this door.", left,
                  left == 1 ? "" : "s");
    ODCallerNotice(text);
  }
}

void CheckInactivity(bool allow_output) {
  Session& s = ODSession();
  const int limit = od_control.od_inactivity;
  if (limit <= 0) return;
  const std::int64_t now = ODNowMs();
  if (!s.keys.empty()) s.last_busy_ms = now;  // the caller waits on the door
  const std::int64_t idle_ms = now - std::max(s.last_key_ms, s.last_busy_ms);
  if (idle_ms >= static_cast<std::int64_t>(limit) * 1000) {
    ODKitExit(KitExit::kInactivity);
  }
  const std::int64_t warn_at_ms =
      std::max<std::int64_t>(limit - 30, limit * 3 / 4) * 1000;
  if (idle_ms < warn_at_ms) {
    s.inactivity_warned = false;
  } else if (!s.inactivity_warned && allow_output) {
    s.inactivity_warned = true;
    ODCallerNotice("Are you still there? Press a key, or the door will close.");
  } else if (!s.inactivity_warned && s.held_file_paused) {
    // The warning cannot pass a paused screen: the pause ends, the screen
    // goes, and the warning after it.
    s.held_file_paused = false;
  }
}

}  // namespace

void ODTimedChecks(bool allow_output) {
  Session& s = ODSession();
  if (ODState().exit_done) return;
  if (ODHangupSignalled()) ODCarrierLost();
  const std::int64_t now = ODNowMs();
  if (now < s.next_check_ms) return;
  s.next_check_ms = now + kCheckEveryMs;
  if (s.transport && !s.transport->CarrierDetected()) ODCarrierLost();
  // A notice must not land inside a screen file's escape sequence.
  const bool notices = allow_output && !s.in_screen_file;
  CheckTimeLeft(notices);
  CheckInactivity(notices);
  if (s.key_help && now >= s.key_help_until_ms) s.key_help = false;
  if (!s.console_notice.empty() && s.last_key_ms >= s.console_notice_ms &&
      now >= s.console_notice_ms + kConsoleNoticeMs) {
    s.console_notice.clear();
  }
  UpdateStatusLine();
}

void ODRenderConsole(bool force) {
  Session& s = ODSession();
  if (!s.console) return;
  const std::int64_t now = ODNowMs();
  if (!force && now < s.next_render_ms) return;
  s.next_render_ms = now + kRenderEveryMs;
  s.console->Render(s.encoder.shown());
}

void ODPollConsole() {
  Session& s = ODSession();
  if (!s.console) return;
  ConsoleKey key;
  const std::size_t from = s.keys.size();
  while (s.console->ReadKey(&key)) {
    const std::int64_t now = ODNowMs();
    switch (key.kind) {
      case ConsoleKey::Kind::kSysop:
        ODSysopAction(key.action);
        break;
      case ConsoleKey::Kind::kChar:
        s.keys.push_back(QueuedKey{key.code, false, now});
        s.last_key_ms = now;
        break;
      case ConsoleKey::Kind::kExtended:
        s.keys.push_back(QueuedKey{0, false, now});
        s.keys.push_back(QueuedKey{key.code, false, now});
        s.last_key_ms = now;
        break;
    }
  }
  ODHeldFileKeys(std::min(from, s.keys.size()));
}

void ODSysopAction(SysopAction action) {
  Session& s = ODSession();
  switch (action) {
    case SysopAction::kNone:
      return;
    case SysopAction::kHangUp:
      // ODKitExit does not return, so the ending cases need no break.
      ODKitExit(KitExit::kSysopHangup);
    case SysopAction::kLockOut:
      // Set before the exit, because the drop file is written back on the way out.
      od_control.user_security = 0;
      ODKitExit(KitExit::kSysopHangup);
    case SysopAction::kDropToBbs:
      ODKitExit(KitExit::kReturnToBbs);
    case SysopAction::kMoreTime:
      s.deadline_s += kSysopTimeStep * 60;
      // Raises the mark so warnings can come again: 1 minute left becomes 6, and 5, 2 and 1 are
      // announced anew.
      s.last_time_warning = ODMinutesLeft();
      break;
    case SysopAction::kLessTime:
      s.deadline_s -= kSysopTimeStep * 60;
      // Taking time away leaves a full minute: 3 minutes less 5 gives 1, not an immediate expiry.
      if (s.deadline_s < ODNowS() + 60) s.deadline_s = ODNowS() + 60;
      break;
    case SysopAction::kChat:
      if (s.chatting) {
        s.chatting = false;  // the chat loop ends on its next turn
      } else {
        ODSysopChat();
      }
      break;
    case SysopAction::kShell:
      ODSysopShell();
      break;
    case SysopAction::kKeyHelp:
      s.key_help = !s.key_help;
      s.key_help_until_ms = ODNowMs() + 10000;
      break;
    case SysopAction::kToggleStatus:
      s.status_visible = !s.status_visible;
      break;
  }
  od_control.user_timelimit = static_cast<std::int16_t>(ODMinutesLeft());
  UpdateStatusLine();
}

// Input is read before the checks so that a key just pressed counts against inactivity, and the
// console is drawn last to show the results. ODWaitForInput calls this directly, without
// od_kernel's test of next_turn_ms.
void ODKernelTurn() {
  Session& s = ODSession();
  s.next_turn_ms = ODNowMs() + kTurnEveryMs;
  ODFlushEncoder();  // the console and the checks read the model
  ODPollCallerInput();
  ODPollConsole();
  ODTimedChecks(/*allow_output=*/true);
  ODRenderConsole(/*force=*/false);
}

WaitDuties ODKernelDuties() {
  return WaitDuties{ODKernelTurn, ODTimedChecks, ODPollConsole,
                    ODRenderConsole};
}

}  // namespace kit

void od_kernel() {
  if (!kit::ODState().started || kit::ODState().exit_done) return;
  if (kit::ODHangupSignalled()) kit::ODCarrierLost();
  kit::Session& s = kit::ODSession();
  // Called after every record of a large file: the rough clock will do.
  const std::int64_t now = kit::ODState().clock->RoughMillis();
  // The program at work (a long file, a save) is no caller idling.
  if (!s.asking_for_key) s.last_busy_ms = now;
  if (now < s.next_turn_ms) return;
  kit::ODKernelTurn();
}
