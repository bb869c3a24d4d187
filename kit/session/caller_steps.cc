// The caller's description at start-up and the drop file written back at
// exit, run with the kit's state: the steps of caller_setup.h over
// od_control and ODState().
#include <cstdlib>
#include <string>

#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "od_kit.h"
#include "settings/config/custom_dropfile.h"
#include "settings/dropfile/caller_setup.h"

namespace kit {
namespace {

constexpr const char* kNoDropFile =
    "Unable to read door information (drop) file.";
constexpr const char* kHelpHint =
    "Use the -HELP command line option for help, or -LOCAL for local mode.";

}  // namespace

void ODSettleNode() {
  KitState& st = ODState();
  const char* task = std::getenv("TASK");
  st.drop.node_from_dropfile =
      task == nullptr && !st.held.node && od_control.od_node == 0;
  od_control.od_node = SettleNode(task, st.held.node, od_control.od_node);
}

void ODFinishCustomDropFile() { FinishCustomDropFile(&od_control); }

void ODReadCallerInfo(void (*fail)(const std::string& message)) {
  KitState& st = ODState();
  std::string err;
  const CallerSetup result =
      SetUpCaller(st.startup, st.held, nullptr, &od_control, &st.drop, &err);
  if (result != CallerSetup::kNoDropFile) return;
  std::string message = kNoDropFile;
  if (st.startup.cmdline_parsed) message += std::string("\n") + kHelpHint;
  fail(message);
}

void ODPostProcess() {
  KitState& st = ODState();
  PostProcess(st.held, &od_control, &st.drop);
}

void ODWriteBackDropFile() {
  std::string err;
  // The BBS then finds the file as it left it; the sysop learns why.
  if (!WriteBackDropFile(od_control, ODState().drop, &err)) {
    od_log_write(("Drop file not written back: " + err).c_str());
  }
}

}  // namespace kit
