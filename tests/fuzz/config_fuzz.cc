// Fuzz target for the configuration reader, custom drop file included.
// Layout: byte 0 is the weekday (mod 7), bit 7 sets a current-directory
// source; then the configuration text up to the first NUL; what follows the
// NUL is the custom drop file's contents (none without a NUL).
//
// Properties: every text field of od_control stays terminated; the held
// names and directories keep their limits; the keyword hook sees an
// upper-cased keyword of at most 32 characters and a trimmed value, neither
// with a line end or comment in it; and CR LF line ends read as LF does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "od_kit.h"
#include "settings/config/config_keywords.h"
#include "settings/config/config_reader.h"
#include "settings/config/held_settings.h"

namespace {

bool HasNoLineEndOrComment(std::string_view s) {
  return s.find_first_of("\r\n;") == std::string_view::npos;
}

void CheckHook(char* keyword, char* options) {
  const std::string_view key(keyword);
  const std::string_view value(options);
  if (key.empty() || key.size() > 32) __builtin_trap();
  for (char c : key) {
    if ((c >= 'a' && c <= 'z') || c == ' ' || c == '\t') __builtin_trap();
  }
  if (!HasNoLineEndOrComment(key) || !HasNoLineEndOrComment(value)) {
    __builtin_trap();
  }
  if (!value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                         value.back() == ' ' || value.back() == '\t')) {
    __builtin_trap();
  }
}

template <std::size_t N>
void CheckTerminated(const char (&field)[N]) {
  if (std::memchr(field, '\0', N) == nullptr) __builtin_trap();
}

void CheckControl(const OdControl& od) {
  CheckTerminated(od.user_name);
  CheckTerminated(od.user_handle);
  CheckTerminated(od.user_location);
  CheckTerminated(od.system_name);
  CheckTerminated(od.sysop_name);
  CheckTerminated(od.info_path);
  CheckTerminated(od.od_disable_dtr);
  CheckTerminated(od.od_swapping_path);
  CheckTerminated(od.od_logfile_name);
}

void CheckHeld(const kit::HeldSettings& held) {
  if (held.sysop_name && held.sysop_name->size() > 39) __builtin_trap();
  if (held.system_name && held.system_name->size() > 39) __builtin_trap();
  // DoorDir and BBSDir are taken whole, as long as a line may be.
  if (held.door_dir && held.door_dir->size() > 256) __builtin_trap();
  if (kit::PersonalityFromName(kit::PersonalityName(held.personality)) !=
      held.personality) {
    __builtin_trap();
  }
}

bool SameHeld(const kit::HeldSettings& a, const kit::HeldSettings& b) {
  return a.node == b.node && a.locked_bps == b.locked_bps &&
         a.serial_port == b.serial_port && a.sysop_name == b.sysop_name &&
         a.system_name == b.system_name &&
         a.page_start_min == b.page_start_min &&
         a.page_end_min == b.page_end_min && a.inactivity == b.inactivity &&
         a.page_duration == b.page_duration && a.door_dir == b.door_dir &&
         a.remembered_dir == b.remembered_dir &&
         a.custom_file_read == b.custom_file_read &&
         a.personality == b.personality && a.telnet == b.telnet &&
         a.local_console == b.local_console;
}

struct Run {
  OdControl od;
  kit::HeldSettings held;
};

// od_control is zero-filled like the kit's own, padding included, so two
// runs compare byte for byte.
std::unique_ptr<Run> Read(std::string_view text,
                          const kit::ConfigContext& ctx) {
  auto run = std::make_unique<Run>();
  std::memset(&run->od, 0, sizeof run->od);
  kit::ODFillConfigKeywords(&run->od);
  run->od.od_config_function = CheckHook;
  kit::ReadConfigText(text, ctx, &run->od, &run->held);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1),
                              size - 1);
  const std::size_t nul = rest.find('\0');
  const std::string_view text = rest.substr(0, nul);
  const bool has_custom = nul != std::string_view::npos;
  const std::string custom(has_custom ? rest.substr(nul + 1) : "");

  kit::ConfigContext ctx;
  ctx.weekday = data[0] % 7;
  if (data[0] & 0x80) {
    ctx.current_dir = [] { return std::optional<std::string>("/bbs/doors"); };
  }
  ctx.open_custom =
      [&](const std::string& name,
          const std::string& info_path) -> std::unique_ptr<std::istream> {
    if (name.size() > 256) __builtin_trap();  // whole, as long as a line
    if (info_path.size() > 256) __builtin_trap();
    if (!has_custom) return nullptr;
    return std::make_unique<std::istringstream>(custom);
  };

  const std::unique_ptr<Run> first = Read(text, ctx);
  CheckControl(first->od);
  CheckHeld(first->held);

  std::string lf_only;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf_only.push_back(text[i]);
  }
  if (lf_only.size() != text.size()) {
    const std::unique_ptr<Run> second = Read(lf_only, ctx);
    if (std::memcmp(&first->od, &second->od, sizeof(OdControl)) != 0 ||
        !SameHeld(first->held, second->held)) {
      __builtin_trap();
    }
  }
  return 0;
}
