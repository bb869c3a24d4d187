/*
 * Upper-cases a setting's word and compares it whole with the accepted spellings; an empty or
 * unlisted word returns before any store, so the caller's earlier setting survives.
 */
#include "settings/config/auto_switch.h"

#include <string>

#include "fixed_text.h"

namespace kit {

bool ParseAutoSwitch(std::string_view text, AutoSwitch* value) {
  const std::string upper = fixed_text::AsciiUpper(text);
  if (upper == "YES" || upper == "ON" || upper == "TRUE" || upper == "1") {
    *value = AutoSwitch::kYes;
  } else if (upper == "NO" || upper == "OFF" || upper == "FALSE" ||
             upper == "0") {
    *value = AutoSwitch::kNo;
  } else if (upper == "AUTO") {
    *value = AutoSwitch::kAuto;
  } else {
    return false;
  }
  return true;
}

}  // namespace kit
