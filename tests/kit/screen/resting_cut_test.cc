#include "kit/screen/resting_cut.h"

#include <string>

#include "gtest/gtest.h"

namespace kit {
namespace {

// A cut never leaves a sequence or an AVATAR code open: it goes back to
// where the open one began, or past its end when it begins the bytes.
TEST(RestingCutTest, NeverLeavesACodeOpen) {
  const std::string cup = "\x1b[12;40H";                    // 8 bytes
  const std::string avt_goto = std::string("\x16\x08\x0c\x28", 4);
  const std::string avt_repeat = std::string("\x19\xb0\x10", 3);
  const struct {
    const char* name;
    std::string bytes;
    std::size_t n;
    bool avatar;
    std::size_t want;
  } kCases[] = {
      {"text", "abcdef", 4, false, 4},
      {"at a sequence's end", "ab" + cup + "cd", 10, false, 10},
      {"inside a CSI", "ab" + cup + "cd", 6, false, 2},
      {"a CSI that begins it", cup + "cd", 3, false, 8},
      {"a CSI not ended", "\x1b[12;4", 3, false, 6},
      {"CAN cancels", std::string("ab\x1b[1\x18") + "cd", 6, false, 6},
      {"inside ^V^H row col", "ab" + avt_goto + "cd", 5, true, 2},
      {"inside ^Y ch n", "ab" + avt_repeat + "cd", 4, true, 2},
      {"^Y that begins it", avt_repeat + "cd", 1, true, 3},
      {"ESC as a ^V^A argument", std::string("\x16\x01\x1b", 3) + "x", 3,
       true, 3},
      {"AVATAR codes are text to ANSI", "ab" + avt_goto + "cd", 5, false, 5},
      {"n past the end", "abc", 10, false, 3},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RestingCut(c.bytes, c.n, c.avatar), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kit
