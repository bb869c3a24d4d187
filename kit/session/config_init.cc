// ODConfigInit: the configuration component run by od_init's first pass.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "od_kit.h"
#include "od_platform.h"
#include "settings/config/config_init.h"
#include "settings/config/config_reader.h"
#include "settings/config/custom_dropfile.h"

namespace kit {
namespace {

int TodayWeekday() {
  const std::time_t now = static_cast<std::time_t>(ODState().clock->NowSeconds());
  std::tm local {};
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_wday;  // 0 = Sunday
}

}  // namespace

ConfigContext ODSystemConfigContext() {
  ConfigContext ctx;
  ctx.weekday = TodayWeekday();
  ctx.open_custom = [](const std::string& name, const std::string& info_path) {
    return OpenCustomDropFile(name, info_path);
  };
  ctx.current_dir = []() -> std::optional<std::string> {
    std::string dir;
    if (!od_platform::GetCurrentDir(&dir)) return std::nullopt;
    return dir;
  };
  return ctx;
}

}  // namespace kit

// The configuration file itself is read by the start-up plan, as long as
// this component is switched on; it runs the second pass and then what the
// file held back.
void ODConfigInit() {
  kit::KitState& st = kit::ODState();
  if (st.in_config_reader) return;  // od_init's second pass re-entered us
  if (!st.first_pass_done) {
    od_init();  // the plan first; od_init comes back here
    return;
  }
  st.in_config_reader = true;
  od_init();  // the second pass: channel, console, log
  st.in_config_reader = false;

  kit::ApplyHeldSettings(st.held, &od_control);
  if (!kit::ChangeToDoorDir(st.held)) {
    // Going on from here would start a second, empty profile store beside
    // the real one: the caller goes back to the BBS, the sysop reads why.
    const std::string line =
        "Unable to change to door directory " + *st.held.door_dir;
    od_log_write(line.c_str());
    od_printf("\n\rThis door cannot find its files; back to the BBS.\n\r");
    od_exit(od_control.od_errorlevel[1], false);
  }
}
