/*
 * Maps two terminal settings from text to enums by upper-casing the value and comparing it whole,
 * with the result written only on a match.
 */
#include "settings/config/caller_charset.h"

#include <string>

#include "fixed_text.h"

namespace kit {

bool ParseCallerCharset(std::string_view value, CallerCharset* charset) {
  const std::string upper = fixed_text::AsciiUpper(value);
  if (upper == "CP437") {
    *charset = CallerCharset::kCp437;
  } else if (upper == "UTF-8" || upper == "UTF8") {
    *charset = CallerCharset::kUtf8;
  } else if (upper == "AUTO") {
    *charset = CallerCharset::kAuto;
  } else {
    return false;
  }
  return true;
}

// Takes fewer spellings than ParseAutoSwitch: "On" or "1" is refused here, and *codes then stays
// unwritten.
bool ParseExtendedCodes(std::string_view value, ExtendedCodes* codes) {
  const std::string upper = fixed_text::AsciiUpper(value);
  if (upper == "YES") {
    *codes = ExtendedCodes::kYes;
  } else if (upper == "NO") {
    *codes = ExtendedCodes::kNo;
  } else if (upper == "AUTO") {
    *codes = ExtendedCodes::kAuto;
  } else {
    return false;
  }
  return true;
}

}  // namespace kit
