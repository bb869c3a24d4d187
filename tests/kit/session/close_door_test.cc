// What the caller's terminal is left in when the door closes: the BBS
// writes next, where and in the colour the program left.
#include <string>

#include "gtest/gtest.h"
#include "kit/session/close_door.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/vterm_screen.h"

namespace kit {
namespace {

class CloseDoorTest : public test_support::KitSessionTest {};

TEST_F(CloseDoorTest, ColourAndCursorAskedForLastGoOutAtTheClose) {
  od_control.user_attribute |= 0x02;  // screen clearing on
  ReadCaller();  // the telnet options the channel opened with
  od_clr_scr();
  od_set_attrib(0x1E);
  od_disp_str("Bye.");
  od_set_attrib(0x07);  // left for the BBS, no text after it
  od_set_cursor(10, 5);
  ODCloseDoor(0, /*hangup=*/false);
  const std::string sent = ReadCaller();
  test_support::VtermScreen screen;
  screen.Feed(sent + "Q");  // the BBS's next character
  EXPECT_EQ(screen.At(0, 0), (Cell{'B', 0x1E}));
  EXPECT_EQ(screen.At(9, 4), (Cell{'Q', 0x07}));
}

}  // namespace
}  // namespace kit
