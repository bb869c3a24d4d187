// od_init: the kit's start-up in two passes around the configuration
// reader, and the choice of the caller's channel and the local console.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixed_text.h"
#include "kit/console/console.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "kit/session/session.h"
#include "kit/platform/trace.h"
#include "kit/session/setup_check.h"
#include "od_kit.h"
#include "od_platform.h"

namespace kit {
namespace {

[[noreturn]] void StartupFailure(const std::string& message) {
  ODPrintStartupText(stdout, std::string(od_control.od_prog_name) + ": " +
                                 message + "\n");
  std::exit(od_control.od_errorlevel[1]);
}

// Whether `fd` is the controlling terminal, whatever name it was opened by:
// the kernel answers for the device itself.
bool IsControllingTerminal(int fd) {
  return fd >= 0 && ::isatty(fd) && ::tcgetsid(fd) >= 0;
}

// Whether the door has a terminal of its own, apart from the caller's
// channel: the sysop's console, which opens /dev/tty. sshd gives a stdio
// door its pty as both the controlling terminal and stdin/stdout; that is
// the caller's, and no console may draw on it.
bool HasOwnTerminal(const Transport* caller) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  ::close(tty);
  if (caller == nullptr) return true;
  return !IsControllingTerminal(caller->poll_fd()) &&
         !IsControllingTerminal(caller->write_fd());
}

void OpenCallerChannel() {
  Session& s = ODSession();
  const KitState& st = ODState();
  std::string err;
  // A handle named on the command line or by DOOR32.SYS (a socket, type 2).
  const bool handle = st.startup.handle_given ||
                      od_control.od_open_handle != 0 ||
                      st.drop.door32_comm_type == 2;
  if (od_control.od_force_local ||
      (od_control.baud == 0 && !handle && !st.startup.use_stdio)) {
    ZBX_TRACE("local caller (%s)", od_control.od_force_local
                                       ? "-L or LocalMode"
                                       : "speed 0, no handle, no -STDIO");
    s.caller_is_local = true;
    return;
  }
  if (st.startup.use_stdio) {
    s.transport = OpenStdioTransport(&err);
  } else if (handle) {
    s.transport = OpenHandleTransport(
        static_cast<int>(static_cast<std::int32_t>(od_control.od_open_handle)),
        &err);
  } else {
    s.transport = OpenSerialTransport(od_control.port, od_control.baud, &err);
  }
  if (!s.transport) StartupFailure(err);
  ZBX_TRACE("caller on %s, paced for %u bps",
            st.startup.use_stdio ? "standard input/output (-STDIO)"
            : handle             ? "an inherited handle"
                                 : "a serial port",
            static_cast<unsigned>(od_control.baud));
  s.pacer = LinkPacer(od_control.baud);
}

void OpenLocalConsole() {
  Session& s = ODSession();
  if (!s.caller_is_local && od_control.od_silent_mode) return;
  if (HasOwnTerminal(s.transport.get())) {
    ZBX_TRACE("the door's own terminal is the sysop's console");
    std::string err;
    s.console = OpenCursesConsole(&err);
    if (!s.console && s.caller_is_local) StartupFailure(err);
    if (!s.console) ODPrintStartupText(stderr, err + "\n");
  } else if (s.caller_is_local) {
    StartupFailure(
        "Local mode needs a terminal to run in; start the door from one.");
  }
}

void ChooseEncoder() {
  Session& s = ODSession();
  const TermKind kind = od_control.user_avatar ? TermKind::kAvatar
                        : od_control.user_ansi ? TermKind::kAnsi
                                               : TermKind::kPlain;
  s.encoder = Encoder(kind);
}

void LocalNamePrompt() {
  Session& s = ODSession();
  if (!ODState().drop.name_prompt_due || !s.console) return;
  const std::string name = s.console->NamePrompt(
      od_control.od_prog_name,
      std::string(fixed_text::View(od_control.user_name)),
      [] { return ODHangupSignalled(); });
  fixed_text::Assign(od_control.user_name, name);
  std::string home;
  s.encoder.MoveTo(1, 1, &home);
  ODSendBytes(home);
}

void FirstPass() {
  KitState& st = ODState();
  st.first_pass_done = true;
  if (!st.startup.cmdline_parsed) {
    od_control.user_ansi = 1;
    od_control.user_timelimit = 60;
  }
  if (st.start_dir.empty()) od_platform::GetCurrentDir(&st.start_dir);
  od_control.user_attribute |= 0x06;  // screen clearing and more prompts
  od_control.od_page_pausing = 1;
  if (od_control.baud != 0) st.drop.forced_speed = od_control.baud;
  if (od_control.port != 0) st.drop.forced_port = od_control.port;
  od_catch_hangup_signals();
  ODRegisterExitHandler();
}

// -TRACE FILE, else door.cfg's TraceFile. A trace that cannot be opened is
// said on stderr and left off: it must never keep a caller out.
void OpenTrace() {
  const KitState& st = ODState();
  const std::string& path = !st.startup.trace_path.empty()
                                ? st.startup.trace_path
                                : st.held.trace_path.value_or("");
  if (path.empty() || TraceOn()) return;
  std::string err;
  if (!TraceOpen(path, &err)) {
    ODPrintStartupText(stderr, err + "\n");
    return;
  }
  ZBX_TRACE("%s %s, node %u", od_control.od_prog_name,
            od_control.od_prog_version, od_control.od_node);
}

void SecondPass() {
  KitState& st = ODState();
  OpenTrace();
  ODSetUpCaller(StartupFailure);
  OpenCallerChannel();
  ChooseEncoder();
  OpenLocalConsole();
  st.started = true;
  LocalNamePrompt();
  ODStartLimits();
  ODStartLog();
  ODSetUpCallerCharset();
  od_kernel();
}

}  // namespace
}  // namespace kit

// Start-up, in order. The program fills od_control's identity and its
// components, may call od_parse_cmd_line, and then calls od_init (or any
// od_* call does it for the program):
//  1. First pass: without a parsed command line, ANSI and 60 minutes; the
//     start-up directory; screen clearing and more prompts on; a speed or
//     port the program set is kept over the drop file's; SIGHUP and SIGTERM
//     noted for the kernel; the exit handler for a return from main.
//  2. The configuration component (od_config_file, ODConfigInit) reads the
//     configuration file into od_control and the held settings, then calls
//     od_init again, which runs the second pass inside it; afterwards it
//     applies the held settings and changes to DoorDir. Without the
//     component the second pass follows at once.
//  3. Second pass: the caller (ODSetUpCaller: the node, the custom drop
//     file, a standard drop file or local mode, the kit's defaults,
//     post-processing), the caller's channel (a handle, stdio or a serial
//     port), the encoder for the caller's terminal, the local console when
//     the door has a terminal of its own; then started is set, the local
//     name prompt runs, the time and inactivity limits start, the log opens
//     with its header and the caller's entry, and the kernel runs once.
// A failure before the caller's channel is open prints why and exits with
// od_errorlevel[1]: nothing has reached the caller yet.
void od_init() {
  kit::KitState& st = kit::ODState();
  if (st.started) return;
  if (st.startup.check_setup) kit::ODRunSetupCheck();
  if (!st.first_pass_done) {
    kit::FirstPass();
    if (od_control.od_config_file != nullptr && !st.in_config_reader) {
      od_control.od_config_file();  // re-enters od_init for the second pass
      if (!st.started) kit::SecondPass();
      return;
    }
  }
  kit::SecondPass();
}

void ODMPSEnable() {}
