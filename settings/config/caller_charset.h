// The caller's character set as door.cfg (CharacterSet) and the command
// line (-UTF8) name it, and the codes its terminal has (ExtendedCodes). The kit draws in CP437; kit/output's UTF-8 filters
// serve a caller whose terminal is a UTF-8 one.
#ifndef ZBX_SETTINGS_CONFIG_CALLER_CHARSET_H_
#define ZBX_SETTINGS_CONFIG_CALLER_CHARSET_H_

#include <string_view>

namespace kit {

// kAuto asks the caller's terminal once at start.
enum class CallerCharset { kCp437, kUtf8, kAuto };

// "CP437", "UTF-8" (or "UTF8") and "AUTO", in any case. False, leaving
// *charset alone, for anything else.
[[nodiscard]] bool ParseCallerCharset(std::string_view value,
                                      CallerCharset* charset);

// ECH, CHA and REP for an ANSI caller (ExtendedCodes): never, always, or
// where the terminal's device-attributes answer names a kind that has them.
enum class ExtendedCodes { kNo, kYes, kAuto };

// "YES", "NO" and "AUTO", in any case; false for anything else.
[[nodiscard]] bool ParseExtendedCodes(std::string_view value,
                                      ExtendedCodes* codes);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_CALLER_CHARSET_H_
