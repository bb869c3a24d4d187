// What start-up will do, worked out once from the command line, door.cfg,
// the drop file and the descriptors the BBS handed over: the caller, the
// node, the channel, the console, the character set, the log and the door
// directory, each with where it came from. od_init carries the plan out;
// -CHECK prints it. Planning reads files and looks at descriptors; it
// writes nothing and opens nothing for the caller.
#ifndef ZBX_KIT_SESSION_PLAN_STARTUP_H_
#define ZBX_KIT_SESSION_PLAN_STARTUP_H_

#include <functional>
#include <string>

#include "kit/session/startup_plan.h"
#include "od_kit.h"
#include "settings/cmdline/startup_facts.h"
#include "settings/config/config_reader.h"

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

// Works out the plan. Every step of the door's start-up that decides
// something is here, in the door's order.
StartupPlan PlanStartup(const PlanInputs& in);

// The plan's inputs as this process has them: od_control, the start-up
// facts, the current directory and the system's configuration context.
PlanInputs ProcessPlanInputs();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_PLAN_STARTUP_H_
