/*
 * Copies the caller's screen cell by cell and, when asked, puts the status rows in place of its
 * bottom two rows, without shifting the rest.
 */
#include "kit/console/frame.h"

namespace kit {

CellGrid ComposeFrame(const ScreenModel& model, const StatusRows& status,
                      bool status_visible) {
  CellGrid grid;
  const int model_rows = status_visible ? kScreenRows - 2 : kScreenRows;
  for (int r = 0; r < model_rows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) grid[r][c] = model.At(r, c);
  }
  if (status_visible) {
    grid[kScreenRows - 2] = status[0];
    grid[kScreenRows - 1] = status[1];
  }
  return grid;
}

}  // namespace kit
