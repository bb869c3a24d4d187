// DOOR32.SYS (revision 1), the drop file of 32-bit BBSes that hand the door
// an open handle. Lines:
//   1 comm type: 0 local, 1 serial, 2 telnet    7 alias
//   2 handle (an inherited descriptor here)     8 security level
//   3 rate                                      9 minutes left
//   4 BBS software and version                 10 emulation: 0 ASCII,
//   5 user record (1-based)                       1 ANSI, 2 AVATAR, 3 RIP,
//   6 caller's real name                          4 Max Graphics
//                                              11 node number
#ifndef ZBX_SETTINGS_DROPFILE_DOOR32_READER_H_
#define ZBX_SETTINGS_DROPFILE_DOOR32_READER_H_

#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Reads the text of a DOOR32.SYS. Needs lines 1-10; false with `err` set
// when the file is shorter. A local call (comm type 0) leaves the handle
// unset, whatever line 2 says.
[[nodiscard]] bool ReadDoor32(std::string_view text, DropFields* out,
                              std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DOOR32_READER_H_
