// The profile screen as a caller's terminal shows it, drawn without a
// caller: the door's painting steps (screens/profile_paint.cc) replayed on
// the kit's own encoder, so a page or a bulletin made from a profile has
// the cells the door puts on the screen, markup, dropped control bytes and
// all.
#ifndef ZBX_TOOLS_PROFILES_PROFILE_SCREEN_H_
#define ZBX_TOOLS_PROFILES_PROFILE_SCREEN_H_

#include <array>
#include <string_view>

#include "data/profile_record.h"
#include "kit/screen/screen_model.h"

namespace profiles_tool {

using ScreenCells =
    std::array<std::array<kit::Cell, kit::kScreenCols>, kit::kScreenRows>;

// The rows a profile alone takes: the name bar (row 1) and the 16 line bars.
inline constexpr int kProfileRows = 17;

// The screen after `art` (a screen file's bytes, sent as the door sends
// one: up to a DOS end-of-file mark) and then `record` painted over it, as
// the door paints it when the caller pages to it. Empty `art`: a cleared
// screen. Pure.
ScreenCells DrawProfileScreen(const prf& record, std::string_view art);

}  // namespace profiles_tool

#endif  // ZBX_TOOLS_PROFILES_PROFILE_SCREEN_H_
