// DORINFOx.DEF, the RBBS-PC / QuickBBS / RemoteAccess drop file. Lines:
//   1 BBS name              7 caller's first name   13 FOSSIL flag (unused)
//   2 sysop's first name    8 caller's last name
//   3 sysop's last name     9 caller's location
//   4 "COMn", COM0 local   10 graphics: "0" none, else ANSI
//   5 "rate BAUD,N,8,1"    11 security level
//   6 reserved             12 minutes left
// Line 10 is "2" for AVATAR in the RA family but ANSI colour in RBBS-PC's
// meaning (and some writers follow that), so only ANSI is taken from it.
#ifndef ZBX_SETTINGS_DROPFILE_DORINFO_READER_H_
#define ZBX_SETTINGS_DROPFILE_DORINFO_READER_H_

#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Reads the text of a DORINFOx.DEF. Needs lines 1-12 (line 13 is often
// left out); false with `err` set when the file is shorter.
[[nodiscard]] bool ReadDorInfo(std::string_view text, DropFields* out,
                               std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DORINFO_READER_H_
