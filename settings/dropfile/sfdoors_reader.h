// SFDOORS.DAT, Spitfire's drop file, also named SFMAIN.DAT, SFFILE.DAT,
// SFMESS.DAT and SFSYSOP.DAT when a door runs from a menu extension; all
// five hold the same lines. Lines read:
//   2 caller's name          7 minutes left
//   5 rate, 0 a local call  10 ANSI: "TRUE" / "FALSE"
//   6 COM port (1 = COM1)   11 security level
//  24 node number
#ifndef ZBX_SETTINGS_DROPFILE_SFDOORS_READER_H_
#define ZBX_SETTINGS_DROPFILE_SFDOORS_READER_H_

#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Reads the text of an SFDOORS.DAT-family file. Needs lines 1-11; false
// with `err` set when the file is shorter.
[[nodiscard]] bool ReadSfDoors(std::string_view text, DropFields* out,
                               std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_SFDOORS_READER_H_
