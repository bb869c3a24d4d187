// Screen files through od_send_file: the file reaches the caller byte for
// byte, and what the door draws after it lands where it was asked on both
// kinds of terminal (the wrap after column 80 at once, and deferred as on
// xterm), cell by cell.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kit/session/kernel_internal.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vterm_screen.h"

namespace kit {
namespace {

using test_support::VtermScreen;

constexpr char kClear[] = "\x1b[0m\x1b[2J\x1b[1;1H";

class ScreenFileTest : public test_support::KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    ASSERT_TRUE(temp_.ok());
    temp_.Enter();
    od_control.od_page_pausing = 0;
    ODStartLimits();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  test_support::TempDir temp_;
};

// A name bar and a line bar, as the profile screen paints them.
void PaintBars() {
  od_set_cursor(1, 27);
  od_set_color(14, 5);
  od_repeat(' ', 25);
  od_set_cursor(1, 27);
  od_printf("%s", "Captain Nova");
  od_set_cursor(2, 23);
  od_set_color(15, 3);
  od_repeat(' ', 48);
  od_set_cursor(2, 23);
  od_printf("%s", "first line");
}

// The same bars drawn plainly: absolute moves, complete colours.
const char kPlainBars[] =
    "\x1b[1;27H\x1b[0;1;33;45m                         "
    "\x1b[1;27HCaptain Nova"
    "\x1b[2;23H\x1b[0;1;37;46m                                                "
    "\x1b[2;23Hfirst line";

// Rows of 80 characters, each placed by `place(row)`.
template <typename Place>
std::string Rows(int from, int to, Place place) {
  std::string art;
  for (int r = from; r <= to; ++r) {
    art += place(r);
    for (int c = 0; c < 80; ++c) art += static_cast<char>(0xB0 + (r + c) % 3);
  }
  return art;
}

std::string Title() {
  return std::string(kClear) + "\x1b[1;36m" + std::string(59, '~');
}

// Each file goes out as it stands and leaves the terminal where the door's
// next moves and colours still land right: a file ending in CHA, one that
// leaves reverse video on, rows placed by VPA and CHA and DOS rows of 80
// characters ending in CR LF (both with a 256-byte boundary right after
// column 80), and codes the model does not know.
TEST_F(ScreenFileTest, FileGoesOutUnchangedAndTheBarsLandRightAfterIt) {
  const struct {
    const char* name;
    std::string file;
  } kCases[] = {
      {"ends in CHA", Title() + "\x1b[20G"},
      {"reverse left on", Title() + "\x1b[3;1H\x1b[7mreversed"},
      {"reverse then colours",
       Title() + "\x1b[3;1H\x1b[7;31;44mred on blue, reversed"},
      {"VPA and CHA rows", Title() + Rows(3, 8, [](int r) {
                             return "\x1b[" + std::to_string(r) + "d\x1b[1G";
                           })},
      {"DOS rows ending in CR LF",
       "\x1b[0m\x1b[2J\x1b[1H" + Rows(1, 5, [](int r) {
         return std::string(r > 1 ? "\r\n" : "");
       }) + "\r\n"},
      {"cursor restored by a code not known",
       Title() + "\x1b[10;20H\x1b" "7\x1b[1;1H\x1b" "8tail"},
      {"colour of a code not known", Title() + "\x1b[3;1H\x1b[38;5;12mhue"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ODSession().encoder = Encoder(TermKind::kAnsi);
    ODSession().model.Clear();
    // A link that never makes the kit wait: the test reads only afterwards.
    ODSession().pacer = LinkPacer(kFastestLinkBps);
    Write("art.ans", c.file);
    ASSERT_TRUE(od_send_file("art.ans"));
    PaintBars();
    const std::string got = ReadCaller();
    EXPECT_NE(got.find(c.file), std::string::npos) << "the file was changed";
    for (auto adapt :
         {VtermScreen::Adapt::kToOurTerminals, VtermScreen::Adapt::kNone}) {
      const bool xterm = adapt == VtermScreen::Adapt::kNone;
      VtermScreen want(adapt);
      want.Feed(c.file + kPlainBars);
      VtermScreen caller(adapt);
      caller.Feed(got);
      int wrong = 0;
      for (int r = 0; r < kScreenRows; ++r) {
        for (int col = 0; col < kScreenCols; ++col) {
          if (want.At(r, col) == caller.At(r, col)) continue;
          if (++wrong <= 3) {
            ADD_FAILURE() << (xterm ? "xterm" : "immediate wrap") << ": row "
                          << r << " col " << col << " is "
                          << caller.At(r, col) << ", not " << want.At(r, col);
          }
        }
      }
      EXPECT_EQ(wrong, 0) << (xterm ? "xterm" : "immediate wrap") << "\n"
                          << test_support::DumpScreen(caller);
    }
  }
}

}  // namespace
}  // namespace kit
