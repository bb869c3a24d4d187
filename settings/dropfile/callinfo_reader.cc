/*
 * Reads a CALLINFO.BBS by fixed line numbers into a fresh DropFields, which replaces the caller's
 * only at the end. The line count is checked first, so a file that is too short leaves the output
 * untouched.
 */
#include "settings/dropfile/callinfo_reader.h"

#include "fixed_text.h"
#include "settings/cmdline/number_text.h"
#include "settings/dropfile/drop_text.h"

namespace kit {

bool ReadCallInfo(std::string_view text, DropFields* out, std::string* err) {
  constexpr int kNeeded = 31;
  constexpr std::int32_t kLocalRateCode = 5;
  const DropLines lines(text);
  if (!lines.HasLines(kNeeded, "CALLINFO.BBS", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_CALLINFO;
  f.user_name = DropName(lines.Line(1), 35);
  // Only a capital "M" at the start turns ANSI off; an empty line counts as colour.
  f.user_ansi = lines.Line(6).starts_with('M') ? 0 : 1;
  f.user_location = std::string(lines.Line(3));
  f.security = DropSecurity(lines.Line(4));
  f.time_left = DropMinutesText(lines.Line(5));
  f.screen_length = static_cast<std::uint8_t>(LeadingDecimal(lines.Line(23)));
  const bool local =
      LeadingDecimal(lines.Line(2)) == kLocalRateCode ||
      fixed_text::EqualIgnoringAsciiCase(lines.Line(28), "LOCAL");
  f.port = DropPort(DropComNumber(lines.Line(29)));
  f.baud = local ? 0u : static_cast<std::uint32_t>(LeadingDecimal(lines.Line(31)));
  if (lines.count() >= 35) {
    f.node = static_cast<std::uint16_t>(LeadingDecimal(lines.Line(35)));
  }
  *out = std::move(f);
  return true;
}

}  // namespace kit
