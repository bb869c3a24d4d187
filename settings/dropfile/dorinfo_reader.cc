/*
 * Turns the text of a DORINFOx.DEF into DropFields: one length check up front, then each value is
 * taken by its line number.
 */
#include "settings/dropfile/dorinfo_reader.h"

#include "settings/cmdline/number_text.h"
#include "settings/config/name_case.h"
#include "settings/dropfile/drop_text.h"

namespace kit {

bool ReadDorInfo(std::string_view text, DropFields* out, std::string* err) {
  constexpr int kNeeded = 12;
  const DropLines lines(text);
  if (!lines.HasLines(kNeeded, "DORINFO", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_DORINFO;
  // First and last name are cut separately, so "first last" keeps at most 17 + 1 + 17 = 35
  // characters.
  f.user_name = DropName(lines.Line(7), 17);
  // Cut first, then normalised: a line end inside the cut must not stay.
  const std::string last = DropName(lines.Line(8), 17);
  if (!last.empty()) f.user_name.append(" ").append(last);
  f.user_ansi = lines.Line(10).starts_with('0') ? 0 : 1;
  f.system_name = std::string(lines.Line(1));
  std::string sysop(lines.Line(2));
  if (!lines.Line(3).empty()) sysop.append(" ").append(lines.Line(3));
  f.sysop_name = NormaliseName(sysop);
  const std::int32_t com = DropComNumber(lines.Line(4));
  f.port = DropPort(com);
  f.baud = com == 0 ? 0u : static_cast<std::uint32_t>(LeadingDecimal(lines.Line(5)));
  f.user_location = std::string(lines.Line(9));
  f.security = DropSecurity(lines.Line(11));
  f.time_left = DropMinutesText(lines.Line(12));
  *out = std::move(f);
  return true;
}

}  // namespace kit
