/*
 * Picks caller details out of the text by fixed line number, filling a local DropFields so that a
 * file too short leaves `out` untouched and a good one replaces it whole.
 */
#include "settings/dropfile/sfdoors_reader.h"

#include "settings/cmdline/number_text.h"
#include "settings/dropfile/drop_text.h"

namespace kit {

bool ReadSfDoors(std::string_view text, DropFields* out, std::string* err) {
  constexpr int kNeeded = 11;
  const DropLines lines(text);
  if (!lines.HasLines(kNeeded, "SFDOORS.DAT", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_SFDOORS;
  f.user_name = DropName(lines.Line(2), 35);
  const std::string_view ansi = lines.Line(10);
  f.user_ansi = !ansi.empty() && (ansi[0] == 'T' || ansi[0] == 't') ? 1 : 0;
  f.baud = static_cast<std::uint32_t>(LeadingDecimal(lines.Line(5)));
  f.port = DropPort(LeadingDecimal(lines.Line(6)));
  f.time_left = DropMinutesText(lines.Line(7));
  f.security = DropSecurity(lines.Line(11));
  // Optional: a file of 11 to 23 lines still reads, the node keeping its default.
  if (lines.count() >= 24) {
    f.node = static_cast<std::uint16_t>(LeadingDecimal(lines.Line(24)));
  }
  *out = std::move(f);
  return true;
}

}  // namespace kit
