// The profiles as an ANSI (or AVATAR) bulletin a BBS can show at logon or
// in its bulletin menu: each profile's name bar and 16 line bars where the
// profile screen has them (profile_screen.h), a blank row between
// profiles, 80 columns, CP437, in the bytes the kit's own encoder chooses.
//
// The bulletin clears the screen once and then goes down row by row: every
// row ends in CR LF, so a BBS's page pause counts its rows. In ANSI every
// move after the first row stays on its row, so the bulletin scrolls right
// on a terminal of any height; AVATAR moves by absolute position (AVT/0's
// relative moves go one cell at a time), for the 25-row screens it is made
// for.
// The colour is grey on black at each line end (a terminal fills a
// scrolled-in row with the current background) and at the end.
#ifndef ZBX_TOOLS_PROFILES_EXPORT_ANS_H_
#define ZBX_TOOLS_PROFILES_EXPORT_ANS_H_

#include <string>
#include <vector>

#include "data/profile_record.h"
#include "kit/output/term_codes.h"

namespace profiles_tool {

// REQUIRES: `kind` is kAnsi or kAvatar. Pure.
std::string Bulletin(const std::vector<const prf*>& profiles,
                     kit::TermKind kind);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_EXPORT_ANS_H_
