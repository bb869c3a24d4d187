// EXITINFO.BBS, the binary caller record of QuickBBS and RemoteAccess,
// read beside DORINFO1.DEF (which gives the name and ANSI) and updated in
// place at exit. The size is the only version mark: 2363 bytes is the RA
// 2.x layout; any other size from 453 up shares the QuickBBS / RA 1.x
// layout of bytes 0-452 (sizes 644, 903 and 1868 are seen). The rate is
// taken from DORINFO1.DEF: the record's 16-bit Baud cannot hold 115200.
//
// Fields used (offset, little-endian):
//               RA 2.x   QuickBBS / RA 1.x
//   Attribute    675        360            bit 1 clear screen
//   Attribute2   676          -            bit 1 AVATAR
//   Security     691        373            u16
//   ScreenLength 723        389            u16
//   TimeLimit   1293        435            u16, minutes left
//   DoesAVT     2275          -            AVATAR
#ifndef ZBX_SETTINGS_DROPFILE_EXITINFO_READER_H_
#define ZBX_SETTINGS_DROPFILE_EXITINFO_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/dropfile/drop_fields.h"

namespace kit {

// Reads time left, security, screen length, screen clearing and (RA 2.x)
// AVATAR from the
// bytes of an EXITINFO.BBS into `out`, leaving its other fields alone.
// False with `err` set when the file is shorter than 453 bytes.
[[nodiscard]] bool ReadExitInfo(std::string_view bytes, DropFields* out,
                                std::string* err);

// The same bytes with TimeLimit and Security set for the BBS to read back;
// every other byte kept. REQUIRES: ReadExitInfo accepted `bytes`.
std::string PatchExitInfo(std::string_view bytes, std::int16_t time_left,
                          std::uint16_t security);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_EXITINFO_READER_H_
