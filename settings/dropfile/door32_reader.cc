#include "settings/dropfile/door32_reader.h"

#include "settings/cmdline/number_text.h"
#include "settings/dropfile/drop_text.h"

namespace kit {

bool ReadDoor32(std::string_view text, DropFields* out, std::string* err) {
  constexpr int kNeeded = 10;
  const DropLines lines(text);
  if (!lines.HasLines(kNeeded, "DOOR32.SYS", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_DOOR32;
  f.user_name = DropName(lines.Line(6), 35);
  // 2 to 4 are ANSI supersets.
  const std::int32_t emulation = LeadingDecimal(lines.Line(10));
  // Emulation 3 sets ANSI and RIP, 2 sets ANSI and AVATAR, and 4 sets ANSI alone.
  f.user_ansi = emulation >= 1 ? 1 : 0;
  f.user_avatar = emulation == 2 ? 1 : 0;
  f.user_rip = emulation == 3 ? 1 : 0;
  const std::int32_t comm_type = LeadingDecimal(lines.Line(1));
  // Kept for local calls too; SetUpCaller copies it into the DropState.
  f.door32_comm_type = comm_type;
  if (comm_type == 0) {
    f.baud = 0;
  } else {
    f.open_handle = static_cast<std::uint32_t>(LeadingDecimal(lines.Line(2)));
    f.baud = static_cast<std::uint32_t>(LeadingDecimal(lines.Line(3)));
  }
  f.user_handle = std::string(lines.Line(7));
  f.security = DropSecurity(lines.Line(8));
  f.time_left = DropMinutesText(lines.Line(9));
  // The node line is not among the ten required, so a file without it is still accepted.
  if (lines.count() >= 11) {
    f.node = static_cast<std::uint16_t>(LeadingDecimal(lines.Line(11)));
  }
  *out = std::move(f);
  return true;
}

}  // namespace kit
