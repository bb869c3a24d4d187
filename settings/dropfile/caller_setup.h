// The caller's description at start-up (node number, local mode or the drop
// file, post-processing) and the drop file written back at exit. od_init
// calls the OD* steps in its second pass, in the order declared; od_exit
// calls ODWriteBackDropFile after returning to the start-up directory.
// Each OD* step works on od_control and kit::ODState(); the functions
// below them are the same steps over explicit state, for tests.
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

// (a) od_node from $TASK, else the configuration's Node, else -N, else 1.
void ODSettleNode();

// (b) Local mode when od_force_local, else the drop file. Without a usable
// one, a run with both -B and -P goes on remote without a drop file;
// otherwise `fail` gets "Unable to read door information (drop) file."
// (and the -HELP hint line after a parsed command line) and is expected not
// to return. Not for a run whose custom drop file was read.
void ODReadCallerInfo(void (*fail)(const std::string& message));

// (c) od_maxtime's cut, "Sysop" for an empty sysop name, the forced speed
// (not over a local call) and port.
void ODPostProcess();

// (d) Writes the drop file back in its package's format: EXITINFO.BBS
// patched, DOOR.SYS, CHAIN.TXT and the SFDOORS.DAT family rewritten with
// the time left (the cut given back) and security. Other kinds, local mode
// and runs without a drop file write nothing. A new file is renamed over
// the old one, so the BBS never finds a half-written file; where the node
// directory refuses new files the file is rewritten in place instead. A
// failure is noted in the log.
void ODWriteBackDropFile();

// --- The same steps over explicit state.

std::uint16_t SettleNode(const char* task_env,
                         const std::optional<std::uint16_t>& config_node,
                         std::uint16_t cmdline_node);

enum class CallerSetup { kLocal, kDropFile, kRemoteWithoutDropFile, kNoDropFile };

// Local mode: baud 0, silent mode off, the location and default name.
void SetUpLocalMode(const HeldSettings& held, OdControl* od, DropState* drop);

// Step (b) without the failure exit; `err` says why no file was read.
CallerSetup SetUpCaller(const StartupFacts& facts, const HeldSettings& held,
                        const EnvFn& getenv_fn, OdControl* od, DropState* drop,
                        std::string* err);

void PostProcess(const HeldSettings& held, OdControl* od, DropState* drop);

// False, with `err`, when the file could not be replaced; it is then left
// as it was.
[[nodiscard]] bool WriteBackDropFile(const OdControl& od, const DropState& drop,
                                     std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_CALLER_SETUP_H_
