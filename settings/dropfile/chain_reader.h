// CHAIN.TXT, WWIV's drop file. Lines read:
//   2 alias                 14 ANSI: 1 yes, 0 no
//   3 real name (the name)  15 remote: 0 a local call
//  10 screen height         16 seconds left ("2700" or "    2700.00")
//  11 security level        20 caller's rate ("KB" when local)
//  21 COM port (1 = COM1)   22 system name, 23 sysop name
// Writers stop at line 30 (Synchronet) or go on to 37 (WWIV 5).
#ifndef ZBX_SETTINGS_DROPFILE_CHAIN_READER_H_
#define ZBX_SETTINGS_DROPFILE_CHAIN_READER_H_

#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Reads the text of a CHAIN.TXT. Needs lines 1-21; false with `err` set
// when the file is shorter.
[[nodiscard]] bool ReadChainTxt(std::string_view text, DropFields* out,
                                std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_CHAIN_READER_H_
