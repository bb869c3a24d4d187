#include "kit/session/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

#include "fixed_text.h"
#include "kit/platform/regular_file.h"
#include "kit/session/kit_state.h"
#include "od_kit.h"
#include "od_platform.h"
#include "settings/log/log_format.h"

namespace kit {
namespace {

constexpr const char* kDefaultMessages[14] = {
    "Carrier lost, exiting door",
    "System operator terminating call, exiting door",
    "User's time limit expired, exiting door",
    "User keyboard inactivity time limit exceeded, exiting door",
    "System operator returning user to BBS, exiting door",
    "Exiting door with errorlevel %d",
    "Invoking operating system shell",
    "Returning from operating system shell",
    "User paging system operator",
    "Entering sysop chat mode",
    "Terminating sysop chat mode",
    "%s entering door",
    "Reason for chat: %s",
    "Exiting door",
};
constexpr const char* kDefaultDays[7] = {"Sun", "Mon", "Tue", "Wed",
                                         "Thu", "Fri", "Sat"};
constexpr const char* kDefaultMonths[12] = {"Jan", "Feb", "Mar", "Apr",
                                            "May", "Jun", "Jul", "Aug",
                                            "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t kChatReasonLimit = 67;

template <std::size_t N>
void FillNulls(const char* (&entries)[N], const char* const (&defaults)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (entries[i] == nullptr) entries[i] = defaults[i];
  }
}

// The table entry, or its default if the program nulled it after start-up.
const char* Message(LogMessage entry) {
  const int index = static_cast<int>(entry);
  const char* text = od_control.od_logfile_messages[index];
  return text != nullptr ? text : kDefaultMessages[index];
}

// The closing entry for one of the kit's own endings: the entries for the
// endings come first in the table, in the endings' order.
LogMessage ClosingEntry(KitExit reason) {
  return static_cast<LogMessage>(static_cast<int>(reason) - 1);
}

std::tm LocalNow() {
  const std::time_t now =
      static_cast<std::time_t>(ODState().clock->NowSeconds());
  std::tm when{};
  localtime_r(&now, &when);
  return when;
}

// One write() of the whole entry to a file opened with O_APPEND: the
// kernel puts it at the end in one piece, so the lines of nodes sharing
// the log never mix inside a line, each lands in the order it was made,
// and what was logged stays logged when the door is killed. Write errors
// are not checked; a short write (a full disk) goes on with the rest.
void Put(std::string_view text) {
  const std::string bytes = ToDosLineEnds(text);
  const int fd = ODState().log.fd.get();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void WriteEntry(std::string_view text) {
  Put(FormatLogEntry(LocalNow(), text));
}

void WriteHeader() {
  const std::tm when = LocalNow();
  const char* day = od_control.od_day[when.tm_wday];
  const char* month = od_control.od_month[when.tm_mon];
  Put(FormatLogHeader(when, day ? day : kDefaultDays[when.tm_wday],
                      month ? month : kDefaultMonths[when.tm_mon],
                      fixed_text::View(od_control.od_prog_name)));
}

}  // namespace

void ODFillLogDefaults(OdControl* control) {
  FillNulls(control->od_logfile_messages, kDefaultMessages);
  FillNulls(control->od_day, kDefaultDays);
  FillNulls(control->od_month, kDefaultMonths);
  if (fixed_text::View(control->od_logfile_name).empty()) {
    fixed_text::Assign(control->od_logfile_name, "DOOR.LOG");
  }
}

std::string ODLogPath(std::string_view name) {
  return od_platform::ResolveDosName("", std::string(name));
}

bool ODLogEvent(LogMessage entry) {
  LogState& log = ODState().log;
  if (!log.live || !log.fd.valid()) return false;
  if (entry < LogMessage::kCarrierLost || entry > LogMessage::kEntering) {
    return false;
  }
  if (entry == LogMessage::kEntering) {
    WriteEntry(
        FillLogMessage(Message(entry), fixed_text::View(od_control.user_name)));
    return true;
  }
  WriteEntry(Message(entry));
  if (entry == LogMessage::kUserPaging) {
    WriteEntry(FillLogMessage(Message(LogMessage::kChatReason),
                              fixed_text::View(od_control.user_reasonforchat),
                              kChatReasonLimit));
  }
  return true;
}

void ODLogClose(int exit_code) {
  KitState& st = ODState();
  LogState& log = st.log;
  if (od_control.od_logfile_disable || !log.fd.valid()) return;
  if (st.closing_at_process_end) {
    WriteEntry(Message(LogMessage::kExiting));
  } else if (st.exit_reason != KitExit::kNone) {
    WriteEntry(Message(ClosingEntry(st.exit_reason)));
  } else {
    WriteEntry(FillLogMessage(Message(LogMessage::kErrorlevel),
                              std::to_string(exit_code)));
  }
  log.fd.Reset();
  log.live = false;
}

}  // namespace kit

void ODLogEnable() { static_cast<void>(od_log_open()); }

bool od_log_open() {
  kit::KitState& st = kit::ODState();
  if (!st.started) od_init();
  if (od_control.od_logfile_disable) return true;
  kit::LogState& log = st.log;
  if (log.fd.valid()) return true;
  if (log.opened_once) return false;  // closed for good after its last entry
  const std::string_view name = fixed_text::View(od_control.od_logfile_name);
  if (name.empty()) return false;
  // Relative to the directory of this moment: the start-up directory, as
  // the change to the door directory comes later. Appended to with our own
  // CR LF: DOS text mode, byte for byte.
  const std::string path = kit::ODLogPath(name);
  // A FIFO or a device under the name would hang the door or fill up
  // something that is no log: only a regular file is written to. The open
  // is close-on-exec, so the shell does not inherit it.
  kit::UniqueFd fd;
  const od_platform::Status opened =
      kit::OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, &fd);
  if (opened.code() == od_platform::StatusCode::kNotRegular) {
    log.opened_once = true;  // said once; the run goes on without a log
    std::fprintf(stderr, "Log file %s not used: %s\n", path.c_str(),
                 opened.why().c_str());
    return false;
  }
  if (!opened.ok()) return false;
  log.fd = std::move(fd);
  log.opened_once = true;
  kit::WriteHeader();
  kit::WriteEntry(kit::FillLogMessage(kit::Message(kit::LogMessage::kEntering),
                                      fixed_text::View(od_control.user_name)));
  log.live = true;
  return true;
}

bool od_log_write(const char* text) {
  if (od_control.od_logfile_disable) return true;
  if (!kit::ODState().log.fd.valid() && !od_log_open()) return false;
  if (!kit::ODState().log.fd.valid()) return true;  // disabled by od_init
  kit::WriteEntry(text != nullptr ? text : "");
  return true;
}
