/*
 * Reads a CHAIN.TXT by fixed line numbers into a fresh DropFields and hands it over only when the
 * required lines are there. The remote flag decides whether the rate line is read at all.
 */
#include "settings/dropfile/chain_reader.h"

#include "settings/cmdline/number_text.h"
#include "settings/dropfile/drop_text.h"

namespace kit {

bool ReadChainTxt(std::string_view text, DropFields* out, std::string* err) {
  constexpr int kNeeded = 21;
  const DropLines lines(text);
  if (!lines.HasLines(kNeeded, "CHAIN.TXT", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_CHAIN;
  f.user_name = DropName(lines.Line(3), 34);
  f.user_ansi = LeadingDecimal(lines.Line(14)) != 0 ? 1 : 0;
  f.user_handle = std::string(lines.Line(2));
  f.screen_length = static_cast<std::uint8_t>(LeadingDecimal(lines.Line(10)));
  f.security = DropSecurity(lines.Line(11));
  // The file counts seconds and the kit minutes: 2700 gives 45.
  f.time_left = DropMinutes(SaturatingDecimal(lines.Line(16)) / 60);
  const bool remote = LeadingDecimal(lines.Line(15)) != 0;
  f.baud = remote ? static_cast<std::uint32_t>(LeadingDecimal(lines.Line(20))) : 0u;
  f.port = DropPort(LeadingDecimal(lines.Line(21)));
  // Each optional line has its own check: a file of 22 lines gives the system name but no sysop
  // name.
  if (lines.count() >= 22) f.system_name = std::string(lines.Line(22));
  if (lines.count() >= 23) f.sysop_name = std::string(lines.Line(23));
  *out = std::move(f);
  return true;
}

}  // namespace kit
