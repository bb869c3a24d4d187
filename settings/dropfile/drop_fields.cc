/*
 * Moves what a reader gathered into od_control, and holds the small conversions the readers share.
 * The numeric helpers work in a wider type and narrow last, so an outsized number in a file is
 * clamped or cut in a defined way.
 */
#include "settings/dropfile/drop_fields.h"

#include <algorithm>

#include "fixed_text.h"
#include "settings/cmdline/number_text.h"
#include "settings/config/name_case.h"

namespace kit {

void ApplyDropFields(const DropFields& f, bool take_node, OdControl* od) {
  od->od_info_type = f.info_type;
  fixed_text::Assign(od->user_name, f.user_name);
  od->user_ansi = f.user_ansi;
  // An unset optional leaves the value already in `od`, while one set to 0 overwrites it.
  if (f.user_avatar) od->user_avatar = *f.user_avatar;
  if (f.user_rip) od->user_rip = *f.user_rip;
  if (f.user_location) fixed_text::Assign(od->user_location, *f.user_location);
  if (f.user_handle) fixed_text::Assign(od->user_handle, *f.user_handle);
  if (f.sysop_name) fixed_text::Assign(od->sysop_name, *f.sysop_name);
  if (f.system_name) fixed_text::Assign(od->system_name, *f.system_name);
  if (f.time_left) od->user_timelimit = *f.time_left;
  if (f.security) od->user_security = *f.security;
  if (f.screen_length) od->user_screen_length = *f.screen_length;
  if (f.baud) od->baud = *f.baud;
  if (f.port) od->port = *f.port;
  if (f.node && take_node) od->od_node = *f.node;
  if (f.open_handle) od->od_open_handle = *f.open_handle;
}

std::string DropName(std::string_view line, std::size_t max_length) {
  return NormaliseName(line.substr(0, std::min(line.size(), max_length)));
}

std::int16_t DropMinutes(std::int64_t minutes) {
  // Clamped while still 64 bits wide; narrowing first would turn 40000 into a negative time.
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(minutes, 0, 32767));
}

std::int16_t DropMinutesText(std::string_view line) {
  return DropMinutes(SaturatingDecimal(line));
}

std::uint16_t DropSecurity(std::string_view line) {
  return static_cast<std::uint16_t>(
      std::clamp<std::int64_t>(SaturatingDecimal(line), 0, 65535));
}

std::int16_t DropPort(std::int32_t number) {
  // 1 becomes 0 (COM1) and 0 becomes -1 (no port); 65537 becomes 65536, whose low 16 bits are 0.
  return static_cast<std::int16_t>(std::int64_t{number} - 1);
}

bool IsComPortWord(std::string_view line) {
  return line.size() >= 4 &&
         fixed_text::EqualIgnoringAsciiCase(line.substr(0, 3), "COM") &&
         line[3] >= '0' && line[3] <= '9';
}

std::int32_t DropComNumber(std::string_view line) {
  // Looser than IsComPortWord, as no digit has to follow: "COM2:" leaves "2:" to be read, and a
  // bare "2" is read as it stands.
  if (line.size() >= 3 &&
      fixed_text::EqualIgnoringAsciiCase(line.substr(0, 3), "COM")) {
    line.remove_prefix(3);
  }
  return LeadingDecimal(line);
}

}  // namespace kit
