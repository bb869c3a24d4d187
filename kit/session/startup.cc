// od_init: the kit's start-up, carrying out the start-up plan in two
// passes around the configuration component.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixed_text.h"
#include "kit/console/console.h"
#include "kit/platform/trace.h"
#include "kit/session/charset_probe.h"
#include "kit/session/early_keys.h"
#include "kit/session/hangup_signals.h"
#include "kit/session/io_loop.h"
#include "kit/session/kernel.h"
#include "kit/session/kit_state.h"
#include "kit/session/limits.h"
#include "kit/session/log.h"
#include "kit/session/plan_startup.h"
#include "kit/session/session.h"
#include "kit/session/setup_check.h"
#include "kit/session/shutdown.h"
#include "kit/session/startup_text.h"
#include "od_kit.h"
#include "od_platform.h"

namespace kit {
namespace {

[[noreturn]] void StartupFailure(const std::string& message) {
  ODPrintStartupText(stdout, std::string(od_control.od_prog_name) + ": " +
                                 message + "\n");
  std::exit(od_control.od_errorlevel[1]);
}

// The channel the plan chose; a channel that will not open ends start-up.
void OpenCallerChannel() {
  Session& s = ODSession();
  const ChannelPlan& ch = ODState().plan.channel;
  std::string err;
  switch (ch.kind) {
    case ChannelKind::kLocal:
      ZBX_TRACE("local caller (%s)", od_control.od_force_local
                                         ? "-L or LocalMode"
                                         : "speed 0, no handle, no -STDIO");
      s.caller_is_local = true;
      return;
    case ChannelKind::kStdio: s.transport = OpenStdioTransport(&err); break;
    case ChannelKind::kHandle:
      ZBX_TRACE("telnet on a socket: %s",
                ch.telnet == TelnetRole::kNegotiate    ? "negotiate"
                : ch.telnet == TelnetRole::kAnswerOnly ? "answer only"
                                                       : "none");
      s.transport = OpenHandleTransport(ch.fd, &err, ch.telnet);
      break;
    case ChannelKind::kSerial:
      s.transport = OpenSerialTransport(ch.port, ch.baud, &err);
      break;
  }
  if (!s.transport) StartupFailure(err);
  ZBX_TRACE("caller on %s, paced for %u bps",
            ch.kind == ChannelKind::kStdio    ? "standard input/output (-STDIO)"
            : ch.kind == ChannelKind::kHandle ? "an inherited handle"
                                              : "a serial port",
            static_cast<unsigned>(od_control.baud));
  s.pacer = LinkPacer(od_control.baud);
}

void OpenLocalConsole() {
  Session& s = ODSession();
  const ConsoleChoice& choice = ODState().plan.console;
  if (choice.fatal) StartupFailure(choice.why);
  if (!choice.open) {
    if (!choice.warning.empty()) ODPrintStartupText(stderr, choice.warning + "\n");
    return;
  }
  ZBX_TRACE("the door's own terminal is the sysop's console");
  std::string err;
  s.console = OpenCursesConsole(&err);
  if (!s.console && s.caller_is_local) StartupFailure(err);
  if (!s.console) ODPrintStartupText(stderr, err + "\n");
}

void ChooseEncoder() {
  Session& s = ODSession();
  const TermKind kind = od_control.user_avatar ? TermKind::kAvatar
                        : od_control.user_ansi ? TermKind::kAnsi
                                               : TermKind::kPlain;
  s.encoder = Encoder(kind);
  s.sent_model->SetAvatar(kind == TermKind::kAvatar);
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

void FirstPass() {
  KitState& st = ODState();
  st.first_pass_done = true;
  if (st.start_dir.empty()) od_platform::GetCurrentDir(&st.start_dir);
  od_catch_hangup_signals();
  ODRegisterExitHandler();
  OpenTrace();  // -TRACE: the plan's search is traced too
  // Everything that decides is in the plan; from here on it is carried out.
  st.plan = PlanStartup(ProcessPlanInputs());
  st.held = st.plan.held;
  OpenTrace();  // TraceFile in door.cfg
  if (TraceOn()) {
    for (const PlanStep& step : st.plan.steps) {
      TraceLine("PlanStartup", "%s: %s%s%s%s", step.field.c_str(),
                step.value.c_str(), step.from.empty() ? "" : " (",
                step.from.c_str(), step.from.empty() ? "" : ")");
    }
  }
  if (!st.plan.failure.empty()) StartupFailure(st.plan.failure);
  od_control = st.plan.od;
  st.drop = st.plan.drop;
}

void SecondPass() {
  KitState& st = ODState();
  ODSession().duties = ODKernelDuties();
  OpenCallerChannel();
  ChooseEncoder();
  OpenLocalConsole();
  st.started = true;
  LocalNamePrompt();
  ODStartLimits();
  ODStartLog();
  ODDiscardEarlyKeys();
  ODSetUpCallerCharset();
  od_kernel();
}

}  // namespace
}  // namespace kit

// Start-up, in order. The program fills od_control's identity and its
// components, may call od_parse_cmd_line, and then calls od_init (or any
// od_* call does it for the program):
//  1. First pass: the start-up directory; SIGHUP and SIGTERM noted for the
//     kernel; the exit handler for a return from main; then the plan
//     (plan_startup.h): the configuration file read when the program has
//     the configuration component, the node, the caller from local mode, a
//     custom or standard drop file, the kit's defaults and post-processing,
//     the channel, the console, the character set, the log and the door
//     directory. A plan that cannot start ends here with its message;
//     otherwise its od_control and settings become the kit's.
//  2. The configuration component (od_config_file, ODConfigInit) runs the
//     second pass inside it and afterwards applies the held settings and
//     changes to DoorDir. Without the component the second pass follows.
//  3. Second pass: the planned channel (a handle, stdio or a serial port),
//     the encoder for the caller's terminal, the console if planned; then
//     started is set, the local name prompt runs, the time and inactivity
//     limits start, the log opens with its header and the caller's entry,
//     the character set is set up, and the kernel runs once.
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
