// What the local console should show: the caller's screen with the status
// rows over its bottom two rows, as one 80x25 grid of CP437 cells.
#ifndef ZBX_KIT_CONSOLE_FRAME_H_
#define ZBX_KIT_CONSOLE_FRAME_H_

#include <array>

#include "kit/console/console.h"
#include "kit/screen/screen_model.h"

namespace kit {

using CellGrid = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

// Pure. Rows 1-23 of the model, then `status` on rows 24-25 while
// `status_visible`; all 25 model rows otherwise.
CellGrid ComposeFrame(const ScreenModel& model, const StatusRows& status,
                      bool status_visible);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_FRAME_H_
