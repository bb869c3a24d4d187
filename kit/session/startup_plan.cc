/*
 * Decides how the door will start and records each decision in a StartupPlan, which od_init
 * carries out and the set-up check prints. A Planner works on its own copy of od_control:
 * configuration first, then node, caller, channel, console, character set, log and door directory.
 * The order matters, because later stages read what earlier ones left in plan_, such as the held
 * settings, the drop file's findings and the chosen channel. Trouble is stored in the plan as a
 * failure or a problem text, and the caller of PlanStartup acts on it.
 */
#include "kit/session/startup_plan.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fixed_text.h"
#include "kit/platform/path_parts.h"
#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "kit/session/log.h"
#include "od_platform.h"
#include "settings/config/config_keywords.h"
#include "settings/config/custom_dropfile.h"

namespace kit {
namespace {

constexpr const char* kHelpHint =
    "Use the -HELP command line option for help, or -LOCAL for local mode.";

std::string Line(const char* keyword, int line) {
  return std::string(keyword) + ", door.cfg" +
         (line > 0 ? " line " + std::to_string(line) : "");
}

// Holds the inputs by reference, so they must outlive it, and is good for one Run, which moves the
// plan out.
class Planner {
 public:
  explicit Planner(const PlanInputs& in) : in_(in) { plan_.od = in.od; }
  StartupPlan Run();

 private:
  void Step(std::string field, std::string value, std::string from) {
    plan_.steps.push_back({std::move(field), std::move(value), std::move(from)});
  }
  // A getenv_fn in the inputs replaces the process environment, so a plan can be made for another
  // environment without changing this one.
  const char* Env(const char* name) const {
    return in_.getenv_fn ? in_.getenv_fn(name) : std::getenv(name);
  }
  void FirstPass();
  bool Configuration();
  void Node();
  bool Caller();
  void Channel();
  void Console();
  void Charset();
  void Log();
  void DoorDir();

  const PlanInputs& in_;
  StartupPlan plan_;
  // Handed to SetUpCaller to fill; Caller reads its node flag to tell whether the drop file itself
  // gave the node.
  DropFields fields_;
};

void Planner::FirstPass() {
  OdControl& od = plan_.od;
  // Without a parsed command line nothing has set these yet, so ANSI on and 60 minutes are the
  // starting values; after parsing, its results stand.
  if (!in_.facts.cmdline_parsed) {
    od.user_ansi = 1;
    od.user_timelimit = 60;
  }
  od.user_attribute |= 0x06;  // screen clearing and more prompts
  od.od_page_pausing = 1;
  // Noted before the configuration and drop file are read, while a nonzero speed or port can still
  // only have come with the inputs.
  if (od.baud != 0) plan_.drop.forced_speed = od.baud;
  if (od.port != 0) plan_.drop.forced_port = od.port;
}

// Returns false only when a file named with -C is missing, which ends planning. A missing default
// door.cfg is normal, and so is a program without the configuration component.
bool Planner::Configuration() {
  OdControl& od = plan_.od;
  plan_.config_read = od.od_config_file != nullptr;
  if (!plan_.config_read) {
    Step("configuration", "none", "the program reads no configuration file");
    return true;
  }
  ODFillConfigKeywords(&od);
  std::string text, path;
  plan_.config_status = LoadConfigFile(od.od_config_filename, &text, &path);
  switch (plan_.config_status) {
    case ConfigFileStatus::kMissingNamed:
      Step("configuration", std::string("\"") + od.od_config_filename + "\"",
           "from -C, which cannot be read");
      plan_.failure =
          std::string("Unable to access configuration file.\n") + kHelpHint;
      return false;
    case ConfigFileStatus::kMissingDefault:
      Step("configuration", "none", "no door.cfg in " + in_.start_dir);
      return true;
    case ConfigFileStatus::kFound:
      break;
  }
  plan_.config_path = AbsolutePath(path, in_.start_dir);
  Step("configuration", plan_.config_path,
       od.od_config_filename != nullptr && od.od_config_filename[0] != '\0'
           ? "from -C"
           : "from the start-up directory");
  // The context function is optional. The command line's drop-file path is added to either
  // context, so that ReadConfigText knows of it when it meets the file's own settings.
  ConfigContext ctx = in_.config_context ? in_.config_context() : ConfigContext{};
  ctx.cmdline_info_path = in_.facts.info_path;
  ReadConfigText(text, ctx, &od, &plan_.held);
  return true;
}

void Planner::Node() {
  OdControl& od = plan_.od;
  const char* task = Env("TASK");
  // Must be worked out before SettleNode overwrites od_node: the drop file may supply the node
  // only while $TASK, the Node keyword and od_node (0 means not given) are all silent.
  plan_.drop.node_from_dropfile =
      task == nullptr && !plan_.held.node && od.od_node == 0;
  od.od_node = SettleNode(task, plan_.held.node, od.od_node);
}

// Settles who is calling, then explains node, caller and ANSI. Returns false when there is no
// usable drop file, and Run then skips the channel, console and character set.
bool Planner::Caller() {
  OdControl& od = plan_.od;
  const HeldSettings& held = plan_.held;
  // od.info_path is a fixed-size field that can cut a long path short, so the full strings from
  // the configuration and the command line are passed along with the field's size.
  plan_.info_path = UncutPath(fixed_text::View(od.info_path),
                              sizeof od.info_path,
                              {&held.info_path, &in_.facts.info_path});
  // A custom drop file was already read along with the configuration, so it only needs finishing;
  // no search is made and plan_.search stays empty.
  if (held.custom_file_read) {
    FinishCustomDropFile(&od);
    plan_.caller = CallerSetup::kDropFile;
  } else {
    plan_.caller = SetUpCaller(in_.facts, held, in_.getenv_fn, &od, &plan_.drop,
                               &plan_.drop_error, &plan_.search, &fields_);
  }
  // The failure is only noted here. The defaults and the node step below still run, so the plan
  // can report them although no caller can be served.
  if (plan_.caller == CallerSetup::kNoDropFile) {
    plan_.failure = "Unable to read door information (drop) file.";
    if (in_.facts.cmdline_parsed) plan_.failure += std::string("\n") + kHelpHint;
  }
  ODApplyKitDefaults(&od);
  PostProcess(held, &od, &plan_.drop);

  // Where the caller's description came from.
  const std::string drop_file =
      held.custom_file_read ? std::string("the custom drop file")
                            : plan_.drop.path;
  // The tests follow the order of precedence. The -N test looks at in_.od, because od.od_node has
  // been settled by now and no longer shows where it came from.
  const char* node_task = Env("TASK");
  Step("node", std::to_string(od.od_node),
       node_task != nullptr ? "from $TASK"
       : held.node          ? "from " + Line("Node", held.node_line)
       : plan_.drop.node_from_dropfile && fields_.node ? "from the drop file"
       : in_.od.od_node != 0 ? "from -N"
                             : "nothing else gives one: no $TASK, Node, -N "
                               "or node in the drop file");
  // Read from the untouched inputs, since od.user_name may have been filled in by the caller's
  // set-up.
  const bool named_on_cmdline = !fixed_text::View(in_.od.user_name).empty();
  switch (plan_.caller) {
    case CallerSetup::kLocal:
      Step("caller", "\"" + std::string(fixed_text::View(od.user_name)) + "\"",
           plan_.drop.name_prompt_due
               ? "local mode: the sysop's name, offered at the name prompt"
               : "from -USERNAME, local mode");
      break;
    case CallerSetup::kDropFile:
      Step("caller", "\"" + std::string(fixed_text::View(od.user_name)) + "\"",
           "from " + drop_file);
      break;
    case CallerSetup::kRemoteWithoutDropFile:
      Step("caller", "\"" + std::string(fixed_text::View(od.user_name)) + "\"",
           named_on_cmdline ? "from -USERNAME: no drop file, -B and -P given"
                            : "nobody named (no drop file, no -USERNAME)");
      break;
    case CallerSetup::kNoDropFile:
      Step("caller", "none", "no usable drop file");
      return false;
  }
  std::string ansi_from = "from the command line: on unless -G 0 or -G N";
  if (plan_.caller == CallerSetup::kDropFile) {
    ansi_from = "from ";
    ansi_from += drop_file;
    ansi_from += ", whose graphics flag replaces -G";
  }
  Step("ANSI", od.user_ansi ? "yes" : "no", std::move(ansi_from));
  return true;
}

// Tries the kinds in a fixed order: local, stdio, handle, serial. A forced local call wins over
// everything, and -STDIO wins over a handle. Nothing is opened for the caller; a defect found goes
// into ch.problem and planning goes on.
void Planner::Channel() {
  const OdControl& od = plan_.od;
  const StartupFacts& facts = in_.facts;
  ChannelPlan& ch = plan_.channel;
  // A handle named on the command line or by DOOR32.SYS (a socket, type 2).
  const bool handle = facts.handle_given || od.od_open_handle != 0 ||
                      plan_.drop.door32_comm_type == 2;
  ch.baud = od.baud;
  // Speed 0 alone means a local call only when neither a handle nor -STDIO is there: speed 0 with
  // -HANDLE is still a remote caller.
  if (od.od_force_local || (od.baud == 0 && !handle && !facts.use_stdio)) {
    ch.kind = ChannelKind::kLocal;
    // If the inputs did not force local mode but the planned od does, the configuration turned it
    // on.
    Step("channel", "the local console",
         !od.od_force_local ? "a local call: speed 0, no handle, no -STDIO"
         : in_.od.od_force_local ? "from -L"
                                 : "from LocalMode in door.cfg");
    return;
  }
  if (facts.use_stdio) {
    ch.kind = ChannelKind::kStdio;
    ch.in = DescribeDescriptor(0);
    ch.out = DescribeDescriptor(1);
    if (!ch.in.open || !ch.out.open) {
      ch.problem = "standard input or output is not open";
    }
    Step("channel", "standard input/output, " + ch.in.what, "from -STDIO");
    return;
  }
  if (handle) {
    ch.kind = ChannelKind::kHandle;
    // Goes through a signed 32-bit value, so a handle with all 32 bits set becomes descriptor -1
    // and not a large positive number.
    ch.fd = static_cast<int>(static_cast<std::int32_t>(od.od_open_handle));
    ch.in = ch.out = DescribeDescriptor(ch.fd);
    if (!ch.in.open) {
      ch.problem = "handle " + std::to_string(ch.fd) +
                   " is not open; the BBS must hand the caller's socket or "
                   "terminal to the door on that descriptor";
    }
    Step("channel",
         "handle " + std::to_string(ch.fd) + ", " +
             (ch.in.socket ? "a socket" : ch.in.what),
         facts.handle_given ? "from -HANDLE"
         : plan_.drop.door32_comm_type == 2 ? "from DOOR32.SYS, comm type 2"
                                            : "from the drop file's handle");
    // Telnet is considered for sockets only; a terminal or pipe on the handle keeps the plan's
    // default role. Console reads bbs_socket, so Channel has to run before it.
    if (ch.in.socket) {
      const bool bbs_dropfile = od.od_info_type != OD_DROP_NONE;
      const TelnetChoice telnet =
          ChooseTelnetRole(plan_.held.telnet, bbs_dropfile);
      ch.telnet = telnet.role;
      ch.bbs_socket = bbs_dropfile;
      Step("telnet",
           telnet.role == TelnetRole::kNegotiate
               ? "the door negotiates character mode"
           : telnet.role == TelnetRole::kAnswerOnly
               ? "the door sends no requests, answers the caller's"
               : "none, plain bytes",
           telnet.why);
    }
    return;
  }
  ch.kind = ChannelKind::kSerial;
  ch.port = od.port;
  // Ports count from 0 here but from 1 in the text: port 0 is /dev/ttyS0 and is shown as "serial
  // port 1".
  ch.device = "/dev/ttyS" + std::to_string(od.port);
  if (::access(ch.device.c_str(), R_OK | W_OK) != 0) {
    ch.problem = ch.device + " cannot be opened for reading and writing";
  }
  ch.in.controlling_terminal = IsControllingTerminalDevice(ch.device);
  Step("channel",
       "serial port " + std::to_string(od.port + 1) + " (" + ch.device +
           ") at " + std::to_string(od.baud) + " bps",
       plan_.held.serial_port ? "port from SerialPort in door.cfg"
       : facts.port_given     ? "port from -P"
                              : "port from the drop file");
}

// Gathers the facts for ChooseConsole, which makes the decision. They come from the finished
// channel plan, above all whether the caller is already on the door's own terminal.
void Planner::Console() {
  ConsoleFacts f;
  f.local_call = plan_.channel.kind == ChannelKind::kLocal;
  f.silent = plan_.od.od_silent_mode != 0;
  f.door_has_terminal = DoorHasTerminal();
  f.caller_on_terminal = plan_.channel.in.controlling_terminal ||
                         plan_.channel.out.controlling_terminal;
  f.setting = plan_.held.local_console;
  f.bbs_socket = plan_.channel.bbs_socket;
  // The terminal's fitness is asked only when a console could use it: the door has one, the caller
  // is not on it, and it is not a silent remote call. A silent local call is still checked.
  if (f.door_has_terminal && !(f.silent && !f.local_call) &&
      !f.caller_on_terminal) {
    f.terminal_unfit = DoorTerminalUnfit();
  }
  plan_.console = ChooseConsole(f);
  Step("console", plan_.console.why,
       f.local_call ? "a local call: the caller sits at the console"
       : f.setting == AutoSwitch::kYes && plan_.console.open
           ? "from LocalConsole in door.cfg"
           : "");
}

void Planner::Charset() {
  // A local call gets neither a character set decision nor a step.
  if (plan_.channel.kind == ChannelKind::kLocal) return;
  const HeldSettings& held = plan_.held;
  plan_.charset = in_.facts.utf8 ? CallerCharset::kUtf8
                                 : held.charset.value_or(CallerCharset::kCp437);
  Step("character set",
       plan_.charset == CallerCharset::kUtf8   ? "UTF-8"
       : plan_.charset == CallerCharset::kAuto ? "asked of the caller's terminal"
                                               : "CP437",
       in_.facts.utf8 ? "from -UTF8"
       : held.charset ? "from CharacterSet in door.cfg"
                      : "the default");
}

void Planner::Log() {
  // The defaults go into a copy, which supplies the log's name, while the tests below see plan_.od
  // without them and the plan's od is left unchanged.
  OdControl named = plan_.od;
  ODFillLogDefaults(&named);
  if (plan_.od.od_logfile == nullptr) {
    Step("log", "none", "the program keeps no log");
    return;
  }
  if (plan_.od.od_logfile_disable) {
    Step("log", "none", "from DisableLogging in door.cfg");
    return;
  }
  // Anchored at the start-up directory and not at DoorDir.
  plan_.log_path = AbsolutePath(
      ODLogPath(fixed_text::View(named.od_logfile_name)), in_.start_dir);
  Step("log", plan_.log_path,
       plan_.held.log_file_line > 0
           ? "from " + Line("LogFileName", plan_.held.log_file_line)
           : "the program's name for it, in the start-up directory");
}

void Planner::DoorDir() {
  const HeldSettings& held = plan_.held;
  if (!held.door_dir) {
    plan_.door_dir = in_.start_dir;
    Step("door directory", plan_.door_dir, "the start-up directory: no DoorDir");
    return;
  }
  // The checks below use this path as it stands, so a relative DoorDir is tested from the current
  // directory, whereas door_dir is built on start_dir. The two agree when start_dir is the current
  // directory, as ProcessPlanInputs sets it.
  const std::string local = od_platform::FromDosPath(*held.door_dir);
  plan_.door_dir = AbsolutePath(local, in_.start_dir);
  // Passing ec makes is_directory report an error as false instead of throwing. X_OK on a
  // directory is the right to enter it.
  std::error_code ec;
  plan_.door_dir_enterable = std::filesystem::is_directory(local, ec) &&
                             ::access(local.c_str(), X_OK) == 0;
  Step("door directory", plan_.door_dir, "from " + Line("DoorDir", held.door_dir_line));
}

// Log and door directory are planned even without a caller, so a failed plan still shows them;
// only a missing -C file stops earlier. The explicit move is needed because plan_ is a member,
// which a plain return would copy.
StartupPlan Planner::Run() {
  FirstPass();
  if (!Configuration()) return std::move(plan_);
  Node();
  const bool caller = Caller();
  if (caller) {
    Channel();
    Console();
    Charset();
  }
  Log();
  DoorDir();
  return std::move(plan_);
}

}  // namespace

StartupPlan PlanStartup(const PlanInputs& in) { return Planner(in).Run(); }

// Takes a snapshot of the running process: od_control is copied, so planning leaves the global
// alone until od_init assigns the plan's od back.
PlanInputs ProcessPlanInputs() {
  PlanInputs in;
  in.od = od_control;
  in.facts = ODState().startup;
  od_platform::GetCurrentDir(&in.start_dir);
  in.config_context = ODSystemConfigContext;
  return in;
}

}  // namespace kit
