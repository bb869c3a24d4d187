// What a drop-file reader takes from its file, and how it lands in
// od_control. Every reader fills a DropFields; only the set fields are
// applied, so command-line defaults stand where a format says nothing.
#ifndef ZBX_SETTINGS_DROPFILE_DROP_FIELDS_H_
#define ZBX_SETTINGS_DROPFILE_DROP_FIELDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "od_kit.h"

namespace kit {

struct DropFields {
  std::uint8_t info_type = OD_DROP_NONE;
  std::string user_name;       // cut and normalised
  std::uint8_t user_ansi = 0;
  std::optional<std::uint8_t> user_avatar;
  std::optional<std::uint8_t> user_rip;
  std::optional<std::string> user_location;
  std::optional<std::string> user_handle;
  std::optional<std::string> sysop_name;
  std::optional<std::string> system_name;
  std::optional<std::int16_t> time_left;  // minutes
  std::optional<std::uint16_t> security;
  std::optional<std::uint8_t> screen_length;
  std::optional<std::uint32_t> baud;  // 0: a local call
  std::optional<std::int16_t> port;   // 0 = COM1, -1 none
  std::optional<std::uint16_t> node;
  std::optional<std::uint32_t> open_handle;  // DOOR32.SYS line 2
  std::optional<int> door32_comm_type;       // DOOR32.SYS line 1
  // False when the reader had to guess the file's form: the exit then
  // leaves the file as it was rather than write fields that may be others.
  bool write_back = true;
};

// Writes the set fields into `od` (name, ANSI and the kind always). The
// node is taken only when `take_node`: TASK, the configuration and -N win.
void ApplyDropFields(const DropFields& fields, bool take_node, OdControl* od);

// A caller's name from a drop-file line: cut to `max_length`, normalised.
std::string DropName(std::string_view line, std::size_t max_length);

// Minutes as od_control keeps them, clamped to 0..32767.
std::int16_t DropMinutes(std::int64_t minutes);

// A drop-file line's number of minutes, or security level, clamped to what
// the field holds rather than wrapped: "65536" minutes are 32767, a
// security of "-1" is 0 and "4294967296" is 65535.
std::int16_t DropMinutesText(std::string_view line);
std::uint16_t DropSecurity(std::string_view line);

// od_control's port (0 = COM1) from a port number as a drop file writes it
// (1 = COM1). A number past 16 bits keeps its low bits, as a DOS int did;
// computed wide, so no value overflows on the way.
std::int16_t DropPort(std::int32_t number);

// "COMn" (any case, with or without a colon) or a bare number n: the port
// number n as written, so COM1 gives 1.
std::int32_t DropComNumber(std::string_view line);

// Whether a line holds a "COM" port word: "COM", then a digit.
bool IsComPortWord(std::string_view line);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DROP_FIELDS_H_
