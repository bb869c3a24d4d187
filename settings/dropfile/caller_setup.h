// The caller's description at start-up (node number, local mode or the drop
// file, post-processing) and the drop file written back at exit, each over
// the state it is given. The kit runs them with its own state through the
// OD* steps of kit/session/lifecycle.h.
#ifndef ZBX_SETTINGS_DROPFILE_CALLER_SETUP_H_
#define ZBX_SETTINGS_DROPFILE_CALLER_SETUP_H_

#include <cstdint>
#include <string>

#include "od_kit.h"
#include "settings/cmdline/startup_facts.h"
#include "settings/config/held_settings.h"
#include "settings/dropfile/drop_select.h"
#include "settings/dropfile/drop_state.h"

namespace kit {

// Step (a): the node from $TASK (`task_env`, null when unset), else the
// configuration's Node, else -N, else 1.
std::uint16_t SettleNode(const char* task_env,
                         const std::optional<std::uint16_t>& config_node,
                         std::uint16_t cmdline_node);

enum class CallerSetup { kLocal, kDropFile, kRemoteWithoutDropFile, kNoDropFile };

// Local mode: baud 0, silent mode off, the location and default name.
void SetUpLocalMode(const HeldSettings& held, OdControl* od, DropState* drop);

// Step (b) without the failure exit; `err` says why no file was read.
// `trace` and `read`, when given, receive what the search looked at and
// the fields the drop file gave.
CallerSetup SetUpCaller(const StartupFacts& facts, const HeldSettings& held,
                        const EnvFn& getenv_fn, OdControl* od, DropState* drop,
                        std::string* err, DropChoiceTrace* trace = nullptr,
                        DropFields* read = nullptr);

// Step (c).
void PostProcess(const HeldSettings& held, OdControl* od, DropState* drop);

// Step (d). False, with `err`, when the file could not be replaced; it is
// then left as it was.
[[nodiscard]] bool WriteBackDropFile(const OdControl& od, const DropState& drop,
                                     std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_CALLER_SETUP_H_
