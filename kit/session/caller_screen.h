// Kit-made changes to the caller's whole screen: notices on the bottom row
// and the repaint after the sysop took the screen for chat or a shell.
#ifndef ZBX_KIT_SESSION_CALLER_SCREEN_H_
#define ZBX_KIT_SESSION_CALLER_SCREEN_H_

#include <cstdint>
#include <string_view>

#include "kit/screen/screen_model.h"

namespace kit {

// The caller's screen as it stood, to draw again after chat or a shell.
struct CallerScreen {
  Cell cells[kScreenRows][kScreenCols];
  int row = 1, col = 1;  // 1-based
  std::uint8_t attr = 0x07;
};
CallerScreen ODSnapshotCaller();
void ODRepaintCaller(const CallerScreen& screen);
// A one-line notice to the caller on the bottom row, cursor and colour kept;
// for a caller at the console, on the status line while it shows.
void ODCallerNotice(std::string_view text);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_CALLER_SCREEN_H_
