#include "kit/console/frame.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Bottom rows of the caller's screen give way to the status rows only while
// they show.
TEST(ComposeFrameTest, StatusRowsCoverRows24And25OnlyWhenVisible) {
  ScreenModel model;
  model.Feed("\x1b[23;1Hrow23\x1b[24;1Hrow24\x1b[25;1Hrow25");
  StatusRows status;
  for (auto& row : status) row.fill(Cell{'#', 0x70});

  const CellGrid shown = ComposeFrame(model, status, true);
  EXPECT_EQ(shown[22][0], (Cell{'r', 0x07}));
  EXPECT_EQ(shown[22][4], (Cell{'3', 0x07}));
  EXPECT_EQ(shown[23][0], (Cell{'#', 0x70}));
  EXPECT_EQ(shown[24][79], (Cell{'#', 0x70}));

  const CellGrid hidden = ComposeFrame(model, status, false);
  EXPECT_EQ(hidden[23][4], (Cell{'4', 0x07}));
  EXPECT_EQ(hidden[24][4], (Cell{'5', 0x07}));
}

}  // namespace
}  // namespace kit
