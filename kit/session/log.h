// The kit's log component: the sysop's plain-text log of each run (a
// header, the caller's entry, the kit's own events, the way the run ended).
// The public calls ODLogEnable, od_log_open and od_log_write are declared in
// od_kit.h; this header has the kit's internal side. State lives in
// ODState().log; times come from ODState().clock as local time.
//
// One thread. The file is opened for appending and held open for the run,
// not locked: each entry is written as it is made, in one write() of the
// whole line, so nodes sharing a log add whole lines in the order they
// happen, and a door that is killed leaves every entry it made. Write
// errors after opening are not checked.
#ifndef ZBX_KIT_SESSION_LOG_H_
#define ZBX_KIT_SESSION_LOG_H_

#include <string>
#include <string_view>

#include "kit/session/kit_state.h"
#include "od_kit.h"

namespace kit {

// The named entries: indexes into od_control.od_logfile_messages.
enum class LogMessage : int {
  kCarrierLost = 0,
  kSysopHangup = 1,
  kTimeExpired = 2,
  kInactivity = 3,
  kReturnToBbs = 4,
  kErrorlevel = 5,
  kShellStart = 6,
  kShellEnd = 7,
  kUserPaging = 8,
  kChatStart = 9,
  kChatEnd = 10,
  kEntering = 11,
  kChatReason = 12,
  kExiting = 13,
};

// Puts the default texts into the message, weekday and month entries that
// are still null, and "DOOR.LOG" into an empty od_logfile_name. Run at the
// end of start-up, before the log component's enable function.
void ODFillLogDefaults(OdControl* control);

// The log file's path for `name`, relative to the current directory and
// found whatever its case: what od_log_open opens, and what the start-up
// plan reports.
std::string ODLogPath(std::string_view name);

// The event writer. While the log is live, kCarrierLost to kEntering write
// that entry and return true (kEntering names od_control.user_name;
// kUserPaging is followed by the chat reason, cut to 67 characters;
// kErrorlevel's number is the closer's to fill, so here its text stands as
// written). Other entries, or a log that is not live, write nothing and
// return false.
bool ODLogEvent(LogMessage entry);

// The closer: writes the run's last entry and closes the file, after which
// nothing more is logged in this process. The entry is "Exiting door" when
// ODState().closing_at_process_end, else the entry for ODState().exit_reason
// when the kit ended the door, else the errorlevel entry with `exit_code`. Does nothing when logging
// is disabled or the file is not open, so a second call writes nothing.
void ODLogClose(int exit_code);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LOG_H_
