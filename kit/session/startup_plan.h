// What start-up will do, worked out once from the command line, door.cfg,
// the drop file and the descriptors the BBS handed over: the caller, the
// node, the channel, the console, the character set, the log and the door
// directory, each with where it came from. od_init carries the plan out;
// -CHECK prints it. Planning reads files and looks at descriptors; it
// writes nothing and opens nothing for the caller.
#ifndef ZBX_KIT_SESSION_STARTUP_PLAN_H_
#define ZBX_KIT_SESSION_STARTUP_PLAN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/session/console_choice.h"
#include "kit/session/handoff_facts.h"
#include "kit/session/telnet_choice.h"
#include "od_kit.h"
#include "settings/cmdline/startup_facts.h"
#include "settings/config/config_init.h"
#include "settings/config/config_reader.h"
#include "settings/config/held_settings.h"
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/drop_select.h"
#include "settings/dropfile/drop_state.h"

namespace kit {

struct PlanInputs {
  OdControl od{};  // as the program and the command line left it
  StartupFacts facts;
  std::string start_dir;   // the current directory
  // Weekday, custom drop file, current directory: asked for only when a
  // configuration file is read. Null: an empty context.
  std::function<ConfigContext()> config_context;
  EnvFn getenv_fn;         // null: the process's environment
};

enum class ChannelKind { kLocal, kStdio, kHandle, kSerial };

struct ChannelPlan {
  ChannelKind kind = ChannelKind::kLocal;
  int fd = -1;             // kHandle
  int port = 0;            // kSerial: 0 = COM1
  std::uint32_t baud = 0;  // the link's stated speed
  std::string device;      // kSerial
  // What stdin/stdout, the handle or the device are ("a socket", ...).
  DescriptorFacts in, out;
  // kHandle on a socket: who does the telnet (ChooseTelnetRole).
  TelnetRole telnet = TelnetRole::kNegotiate;
  // The caller is on a socket a BBS handed over with its drop file.
  bool bbs_socket = false;
  std::string problem;     // why it cannot be opened; empty when it can
};

// One decision and where it came from, as -CHECK shows it.
struct PlanStep {
  std::string field;  // "caller", "node", "channel", ...
  std::string value;
  std::string from;
};

struct StartupPlan {
  // od_control, the held-back settings and the drop state as the second
  // pass leaves them, before the held-back settings are applied.
  OdControl od{};
  HeldSettings held;
  DropState drop;

  bool config_read = false;  // the configuration component is on
  ConfigFileStatus config_status = ConfigFileStatus::kMissingDefault;
  std::string config_path;   // the file read, when one was

  CallerSetup caller = CallerSetup::kNoDropFile;
  DropChoiceTrace search;    // when a standard drop file was looked for
  std::string info_path;     // the whole path searched first
  std::string drop_error;    // why no drop file was read

  ChannelPlan channel;
  ConsoleChoice console;
  CallerCharset charset = CallerCharset::kCp437;  // for a remote caller
  std::string log_path;      // absolute; empty: no log
  std::string door_dir;      // absolute
  bool door_dir_enterable = true;

  std::vector<PlanStep> steps;
  std::string failure;  // start-up ends with this message; empty: it goes on
};

// Works out the plan. Every step of the door's start-up that decides
// something is here, in the door's order.
StartupPlan PlanStartup(const PlanInputs& in);

// The plan's inputs as this process has them: od_control, the start-up
// facts, the current directory and the system's configuration context.
PlanInputs ProcessPlanInputs();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_STARTUP_PLAN_H_
