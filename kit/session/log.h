// The kit's log component: the sysop's plain-text log of each run (a
// header, the caller's entry, the kit's own events, the way the run ended).
// The public calls ODLogEnable, od_log_open and od_log_write are declared in
// od_kit.h; this header has the kit's internal side. State lives in
// ODState().log; times come from ODState().clock as local time.
//
// One thread. The file is opened for appending, held open and buffered for
// the whole run, and not locked: nodes sharing a log add whole buffers.
// Write errors after opening are not checked.
#ifndef ZBX_KIT_SESSION_LOG_H_
#define ZBX_KIT_SESSION_LOG_H_

#include "od_kit.h"

namespace kit {

// Indexes into od_control.od_logfile_messages.
enum LogMessage : int {
  kLogCarrierLost = 0,
  kLogSysopHangup = 1,
  kLogTimeExpired = 2,
  kLogInactivity = 3,
  kLogReturnToBbs = 4,
  kLogErrorlevel = 5,
  kLogShellStart = 6,
  kLogShellEnd = 7,
  kLogUserPaging = 8,
  kLogChatStart = 9,
  kLogChatEnd = 10,
  kLogEntering = 11,
  kLogChatReason = 12,
  kLogExiting = 13,
};

// Puts the default texts into the message, weekday and month entries that
// are still null, and "DOOR.LOG" into an empty od_logfile_name. Run at the
// end of start-up, before the log component's enable function.
void ODFillLogDefaults(OdControl* control);

// The event writer. While the log is live, indexes 0 to 11 write that entry
// and return true (11 names od_control.user_name; 8 is followed by the chat
// reason, cut to 67 characters; 5's errorlevel is the closer's to fill, so
// here its text stands as written). Other indexes, or a log that is not live,
// write nothing and return false.
bool ODLogEvent(int index);

// The closer: writes the run's last entry and closes the file, after which
// nothing more is logged in this process. The entry is "Exiting door" when
// ODState().closing_at_process_end, else the text for ODState().exit_reason
// 1-5, else the errorlevel entry with `exit_code`. Does nothing when logging
// is disabled or the file is not open, so a second call writes nothing.
void ODLogClose(int exit_code);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_LOG_H_
