#include "kit/console/sysop_keys.h"

#include <array>

#include "od_kit.h"

namespace kit {
namespace {

using A = SysopAction;

// Alt++ needs Shift on most layouts, so Alt+= stands beside it (unlisted, to
// keep the key list within two rows); Alt+U and Alt+N serve terminals that
// swallow modified arrows.
constexpr std::array<KeyBinding, 14> kBindings = {{
    {"Alt+H", A::kHangUp, "Hang up", U'h'},
    {"Alt+L", A::kLockOut, "Lock out", U'l'},
    {"Alt+D", A::kDropToBbs, "Drop to BBS", U'd'},
    {"Alt+C", A::kChat, "Chat", U'c'},
    {"Alt+J", A::kShell, "Shell", U'j'},
    {"Alt+Up", A::kMoreTime, "More time", 0, OD_KEY_UP},
    {"Alt++", A::kMoreTime, "More time", U'+'},
    {"Alt+=", A::kMoreTime, "More time", U'=', 0, /*listed=*/false},
    {"Alt+U", A::kMoreTime, "More time", U'u'},
    {"Alt+Down", A::kLessTime, "Less time", 0, OD_KEY_DOWN},
    {"Alt+-", A::kLessTime, "Less time", U'-'},
    {"Alt+N", A::kLessTime, "Less time", U'n'},
    {"Alt+K", A::kKeyHelp, "Key list", U'k'},
    {"Alt+S", A::kToggleStatus, "Status line", U's'},
}};

char32_t FoldCase(char32_t ch) {
  return (ch >= U'A' && ch <= U'Z') ? ch - U'A' + U'a' : ch;
}

}  // namespace

std::span<const KeyBinding> SysopKeyBindings() { return kBindings; }

std::optional<SysopAction> SysopActionForAltChar(char32_t ch) {
  if (ch == 0) return std::nullopt;
  const char32_t folded = FoldCase(ch);
  for (const KeyBinding& b : kBindings) {
    if (b.alt_char != 0 && b.alt_char == folded) return b.action;
  }
  return std::nullopt;
}

std::optional<SysopAction> SysopActionForAltScan(std::uint8_t scan) {
  if (scan == 0) return std::nullopt;
  for (const KeyBinding& b : kBindings) {
    if (b.alt_scan == scan) return b.action;
  }
  return std::nullopt;
}

}  // namespace kit
