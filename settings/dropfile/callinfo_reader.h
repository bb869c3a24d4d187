// CALLINFO.BBS, the Wildcat! 2.x drop file. Lines read:
//   1 caller's name           23 lines per page
//   2 rate code, 5 local      28 "LOCAL" / "REMOTE"
//   3 calling from            29 "COMn"
//   4 security level          31 port speed
//   5 minutes left            35 node
//   6 "COLOR" / "MONO"
#ifndef ZBX_SETTINGS_DROPFILE_CALLINFO_READER_H_
#define ZBX_SETTINGS_DROPFILE_CALLINFO_READER_H_

#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Reads the text of a CALLINFO.BBS. Needs lines 1-31; false with `err` set
// when the file is shorter.
[[nodiscard]] bool ReadCallInfo(std::string_view text, DropFields* out,
                                std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_CALLINFO_READER_H_
