/*
 * Settles who the caller is and how the call is connected, in steps that build on each other. The
 * node comes first, because the search for a drop file uses it; then the caller is set up from
 * local mode or from a drop file; post-processing last corrects time, speed and port. Results go
 * to the control structure, while DropState keeps what later steps need, such as the file's path
 * and raw text. Baud 0 marks a local call throughout.
 */
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/dos_path.h"

#include "fixed_text.h"
#include "kit/platform/path_parts.h"
#include "od_platform.h"
#include "settings/cmdline/number_text.h"
#include "settings/dropfile/drop_fields.h"

namespace kit {
namespace {

// In minutes, a full day. A maximum time of 0 or above this value sets no cap.
constexpr std::uint16_t kMaxTimeLimit = 1440;

}  // namespace

std::uint16_t SettleNode(const char* task_env,
                         const std::optional<std::uint16_t>& config_node,
                         std::uint16_t cmdline_node) {
  // A $TASK that is set wins even when it is empty. The cast keeps the low 16 bits, so 65537
  // becomes node 1.
  if (task_env != nullptr) {
    return static_cast<std::uint16_t>(LeadingDecimal(task_env));
  }
  if (config_node) return *config_node;
  // Here 0 means that no node was given; a 0 from the configuration is returned as it stands
  // above.
  return cmdline_node == 0 ? 1 : cmdline_node;
}

void SetUpLocalMode(const HeldSettings& held, OdControl* od, DropState* drop) {
  od->baud = 0;
  od->od_silent_mode = 0;
  od->od_info_type = OD_DROP_NONE;
  // The held name is asked first because held settings reach the control structure only at the end
  // of start-up. The location is overwritten even if it was already set.
  if (held.system_name && !held.system_name->empty()) {
    fixed_text::Assign(od->user_location, *held.system_name);
  } else if (!fixed_text::View(od->system_name).empty()) {
    fixed_text::Assign(od->user_location, fixed_text::View(od->system_name));
  } else {
    fixed_text::Assign(od->user_location, "Unknown Location");
  }
  // A name that is already there is kept, and the early return also leaves the name prompt off.
  if (!fixed_text::View(od->user_name).empty()) return;
  if (held.sysop_name && !held.sysop_name->empty()) {
    fixed_text::Assign(od->user_name, *held.sysop_name);
  } else if (!fixed_text::View(od->sysop_name).empty()) {
    fixed_text::Assign(od->user_name, fixed_text::View(od->sysop_name));
  } else {
    fixed_text::Assign(od->user_name, "Sysop");
  }
  drop->name_prompt_due = true;
}

CallerSetup SetUpCaller(const StartupFacts& facts, const HeldSettings& held,
                        const EnvFn& getenv_fn, OdControl* od, DropState* drop,
                        std::string* err, DropChoiceTrace* trace,
                        DropFields* read) {
  // Forced local mode skips the search altogether, so err, trace and read are left untouched.
  if (od->od_force_local) {
    SetUpLocalMode(held, od, drop);
    return CallerSetup::kLocal;
  }
  // info_path in the control structure may hold only the part of a long directory that fits, so
  // the full-length sources are passed along to recover it.
  const std::optional<DropChoice> choice = ChooseDropFile(
      UncutPath(fixed_text::View(od->info_path), sizeof od->info_path,
                {&held.info_path, &facts.info_path}),
      od->od_node, getenv_fn, trace);
  DropFields fields;
  std::string raw;
  if (!choice) {
    *err = "no drop file found";
  } else if (ReadDropChoice(*choice, &fields, &raw, err)) {
    ApplyDropFields(fields, drop->node_from_dropfile, od);
    // A change of directory after start-up must not send the write-back
    // elsewhere.
    drop->path = AbsolutePath(choice->path);
    drop->dir = choice->dir;
    drop->raw = std::move(raw);
    drop->write_back = fields.write_back;
    if (fields.door32_comm_type) drop->door32_comm_type = *fields.door32_comm_type;
    // Moved out last, since the lines above still read from fields.
    if (read != nullptr) *read = std::move(fields);
    return CallerSetup::kDropFile;
  }
  // Reached both when no file was found and when the chosen one could not be read. A speed and a
  // port from the start-up facts are together enough to go on, and err may still hold a message
  // then.
  if (facts.speed_given && facts.port_given) {
    drop->remote_without_dropfile = true;
    return CallerSetup::kRemoteWithoutDropFile;
  }
  return CallerSetup::kNoDropFile;
}

void PostProcess(const HeldSettings& held, OdControl* od, DropState* drop) {
  if (od->od_maxtime >= 1 && od->od_maxtime <= kMaxTimeLimit &&
      od->user_timelimit > od->od_maxtime) {
    // The cut is recorded before the limit is overwritten: with a maximum of 60 and a limit of 90,
    // minutes_cut is 30 and the limit becomes 60.
    drop->minutes_cut = od->user_timelimit - od->od_maxtime;
    od->user_timelimit = static_cast<std::int16_t>(od->od_maxtime);
  }
  if (fixed_text::View(od->sysop_name).empty()) {
    fixed_text::Assign(od->sysop_name, "Sysop");
  }
  // A locked rate hides the forced speed even when it is 0, and the baud rate then stays as it
  // was.
  const std::uint32_t speed =
      held.locked_bps ? *held.locked_bps : drop->forced_speed;
  // Baud 0 must survive here, or a local call would turn into a remote one.
  if (speed != 0 && od->baud != 0) od->baud = speed;
  if (held.serial_port) {
    od->port = *held.serial_port;
  } else if (drop->forced_port) {
    od->port = *drop->forced_port;
  }
}

}  // namespace kit
