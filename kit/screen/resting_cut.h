// Where a run of terminal bytes may be cut without leaving a control
// sequence (ANSI) or an AVATAR code open on the wire: the bytes after a cut
// may be replaced, and a terminal left inside a sequence would read the
// replacement as the rest of it. Read by the same parsers as the screen
// model.
#ifndef ZBX_KIT_SCREEN_RESTING_CUT_H_
#define ZBX_KIT_SCREEN_RESTING_CUT_H_

#include <cstddef>
#include <string_view>

namespace kit {

// How many of the first `n` bytes of `bytes` (which start outside any
// sequence) may go: n where that leaves none open; else where the sequence
// open at n began; or, when that sequence begins the bytes, its end (all of
// `bytes` when it does not end there). AVATAR codes count only with
// `avatar`.
std::size_t RestingCut(std::string_view bytes, std::size_t n, bool avatar);

}  // namespace kit

#endif  // ZBX_KIT_SCREEN_RESTING_CUT_H_
