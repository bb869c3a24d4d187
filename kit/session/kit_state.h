// The kit's state for the run, beside od_control. Owned by the kit from
// process start to exit; one instance, reached through ODState(). Each part
// keeps its own block, defined in that part's header.
#ifndef ZBX_KIT_SESSION_KIT_STATE_H_
#define ZBX_KIT_SESSION_KIT_STATE_H_

#include <string>

#include "kit/session/log_state.h"
#include "kit/session/startup_plan.h"
#include "od_platform.h"
#include "settings/cmdline/startup_facts.h"
#include "settings/config/held_settings.h"
#include "settings/dropfile/drop_state.h"

namespace kit {

// The kit's own endings. The value is the process's exit code, and the
// closing log entry is the message that comes one before it in the table.
enum class KitExit : int {
  kNone = 0,  // the program ended the door, or it has not ended
  kCarrierLost = 1,
  kSysopHangup = 2,
  kTimeExpired = 3,
  kInactivity = 4,
  kReturnToBbs = 5,
};

struct KitState {
  StartupFacts startup;
  StartupPlan plan;  // what start-up decided, from the first pass on
  HeldSettings held;
  DropState drop;
  LogState log;

  // Start-up progress.
  bool first_pass_done = false;
  bool in_config_reader = false;
  bool started = false;  // the second pass has run

  // Ending.
  KitExit exit_reason = KitExit::kNone;
  bool closing_at_process_end = false;
  bool exit_done = false;

  std::string start_dir;  // current directory when the door started
  od_platform::Clock* clock = &od_platform::SystemClock();
};

KitState& ODState();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_KIT_STATE_H_
