// DOOR.SYS, in its two shapes. The GAP form (52 lines, or the first 31 of
// them) starts with the COM port; the DoorWay short form starts with the
// caller's name.
//
// GAP lines read:                      Short form:
//    1 "COMn:", COM0 local                1 caller's name
//    2 rate                               2 port: 0 local, 1 = COM1
//    4 node number                        3 rate
//   10 caller's name                      4 minutes left
//   11 calling from                       5 graphics: "G" ANSI, "M" mono
//   15 security level
//   19 minutes left (18 holds seconds)
//   20 graphics: "GR", "NG", "7E", "RIP"
//   21 page length
//   35 sysop's name, 36 alias (the 52-line form only)
#ifndef ZBX_SETTINGS_DROPFILE_DOORSYS_READER_H_
#define ZBX_SETTINGS_DROPFILE_DOORSYS_READER_H_

#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Whether line 1 marks the GAP form: after any blanks, "COM" and digits,
// then the end of the line, a colon or a blank, with anything after those
// ("COM1:", "COM1" as WWIV writes it, "COM10:", " COM1:", "COM1:38400",
// "COM1: 8N1").
bool IsDoorSysLongForm(std::string_view line1);

// Reads the text of a DOOR.SYS of either form. The GAP form needs lines
// 1-20, the short form lines 1-5; false with `err` set when shorter.
// The short form is certain only when line 1 is no COM port word, lines
// 2-4 are plain numbers, line 5 starts with G or M and there are fewer
// than 20 lines; otherwise the file is read as one but
// `write_back` is cleared, so the exit does not rewrite a line 4 that may
// not hold minutes.
[[nodiscard]] bool ReadDoorSys(std::string_view text, DropFields* out,
                               std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DOORSYS_READER_H_
