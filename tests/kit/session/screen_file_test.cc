// Screen files through od_send_file: the file reaches the caller byte for
// byte, and what the door draws after it lands where it was asked on both
// kinds of terminal (the wrap after column 80 at once, and deferred as on
// xterm), cell by cell.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "kit/session/io_loop.h"
#include "kit/session/kit_state.h"
#include "kit/session/limits.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "od_platform.h"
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

// The caller's screen, from the bytes it got, is the kit's cell by cell,
// with the bars the door drew last where it drew them.
void ExpectCallerHasTheBars(const std::string& got) {
  VtermScreen vterm;
  vterm.Feed(got);
  std::string diff;
  EXPECT_TRUE(test_support::SameScreen(ODSession().encoder.shown(), vterm, &diff))
      << diff;
  EXPECT_EQ(test_support::TextAt(vterm, 0, 26, 12), "Captain Nova");
  EXPECT_EQ(test_support::TextAt(vterm, 1, 22, 10), "first line");
  EXPECT_EQ(vterm.At(1, 22 + 47), (Cell{' ', 0x3F}));  // the bar's end
}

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

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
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
      // Padded so that a model that reads no VPA or CHA sees a character
      // in column 80 right at byte 256.
      {"VPA and CHA rows", Title() + "\x1b[m" + Repeat("\x1b[0m", 14) +
                               Rows(3, 8, [](int r) {
                                 return "\x1b[" + std::to_string(r) +
                                        "d\x1b[1G";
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
    ODSession().encoder = Encoder(TermKind::kAnsi);  // a fresh caller's screen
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

// On a fast link a file the frame takes whole goes out with what the door
// draws over it next: the cells drawn over never reach the caller.
TEST_F(ScreenFileTest, QuickFileGoesWithWhatIsDrawnOverIt) {
  od_control.od_always_clear = 1;
  ODSession().pacer = LinkPacer(kFastestLinkBps);
  od_clr_scr();
  ReadCaller();
  Write("frame.ans", Title() + "\x1b[1;27H" + std::string(25, '#') +
                         "\x1b[2;23H" + std::string(48, '%') + "\x1b[5;1Hkept");
  ASSERT_TRUE(od_send_file("frame.ans"));
  PaintBars();
  const std::string got = ReadCaller();
  EXPECT_EQ(got.find('#'), std::string::npos);
  EXPECT_EQ(got.find('%'), std::string::npos);
  VtermScreen vterm;
  vterm.Feed(got);
  EXPECT_EQ(test_support::RowText(vterm, 4), "kept");
  EXPECT_EQ(test_support::TextAt(vterm, 0, 26, 12), "Captain Nova");
  EXPECT_EQ(test_support::TextAt(vterm, 1, 22, 10), "first line");
  ScreenModel want;
  want.Feed(std::string("\f") + Title() + "\x1b[5;1Hkept" + kPlainBars);
  std::string diff;
  EXPECT_TRUE(test_support::SameScreen(want, vterm, &diff)) << diff;
}

// A stop key typed while a long file goes out on a 9600 bps link ends it
// with no more than the link's window and one piece still sent, whether
// the file goes as it stands or through the frame; and the kit's screen is
// then the caller's, cell by cell, so what it draws next lands right.
TEST_F(ScreenFileTest, StopKeyOnASlowLinkLeavesOnlyTheWindowToCome) {
  ODState().clock = &od_platform::SystemClock();  // the link drains in time
  ODStartLimits();
  od_control.od_always_clear = 1;
  std::string rows;
  for (int pass = 0; pass < 3; ++pass) {
    for (int r = 1; r <= 22; ++r) {
      rows += "\x1b[" + std::to_string(r) + ";1H\x1b[1;3" +
              std::to_string((r + pass) % 8) + "m" +
              std::string(70, static_cast<char>('a' + (r + pass) % 26));
    }
  }
  const struct {
    const char* name;
    std::string file;
    bool raw;
  } kCases[] = {
      {"as it stands", "\x1b[?7h" + rows, true},  // a code not known
      {"through the frame", rows, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ODSession().encoder = Encoder(TermKind::kAnsi);  // a fresh caller's screen
    ODSession().pacer = LinkPacer(9600);
    od_clr_scr();  // the caller's screen is known
    std::string got = ReadCaller();
    Write("long.ans", c.file);
    std::size_t at_key = 0;
    std::thread caller([&] {
      pollfd fd{caller_, POLLIN, 0};
      while (::poll(&fd, 1, 500) > 0) {
        char buf[4096];
        const ssize_t n = ::read(caller_, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        if (at_key == 0 && got.size() > 300) {
          at_key = got.size();
          ASSERT_EQ(::write(caller_, "s", 1), 1);
        }
      }
    });
    EXPECT_TRUE(od_send_file("long.ans"));
    ODFlushOutput();
    caller.join();
    ASSERT_GT(at_key, 0u);
    // Through the frame the first pass, drawn over, is never sent.
    EXPECT_EQ(got.find(std::string(70, 'b')) != std::string::npos, c.raw);
    // The window (96 bytes at 9600 bps) and a piece of half of it, with
    // room for a key read late.
    EXPECT_LE(got.size() - at_key, 400u);
    ODSession().pacer = LinkPacer(kFastestLinkBps);  // read only afterwards
    PaintBars();
    got += ReadCaller();
    ExpectCallerHasTheBars(got);
  }
}

// On a link too slow for it to go unnoticed, a file the frame takes whole
// still goes out with what the door draws over it (the cells drawn over
// are never sent), and its stop and pause keys keep their meaning while it
// goes: a stop leaves the rest of the file unsent but not what the door
// drew; a pause holds everything until the next key, which is used up.
TEST_F(ScreenFileTest, LongFileGoesWithWhatIsDrawnOverItAndStillStops) {
  using Clock = std::chrono::steady_clock;
  ODState().clock = &od_platform::SystemClock();  // the link drains in time
  ODStartLimits();
  od_control.od_always_clear = 1;
  std::string art = "\x1b[1;27H" + std::string(25, '#') + "\x1b[2;23H" +
                    std::string(48, '%');
  for (int r = 3; r <= 22; ++r) {
    art += "\x1b[" + std::to_string(r) + ";1H\x1b[1;3" +
           std::to_string(r % 8) + "m" +
           std::string(70, static_cast<char>('a' + r));
  }
  const std::string last_row(70, static_cast<char>('a' + 22));
  const struct {
    const char* name;
    char key;  // typed once 300 bytes have come; 0: none
  } kCases[] = {{"no key", 0}, {"stop", 's'}, {"pause", 'p'}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ODSession().encoder = Encoder(TermKind::kAnsi);  // a fresh caller's screen
    ODSession().pacer = LinkPacer(9600);
    od_clr_scr();
    std::string got = ReadCaller();
    Write("long.ans", art);
    std::size_t at_key = 0, at_resume = 0, before_resume = 0;
    std::thread caller([&] {
      Clock::time_point keyed;
      pollfd fd{caller_, POLLIN, 0};
      for (;;) {
        const int ready = ::poll(&fd, 1, 100);
        if (ready > 0) {
          char buf[4096];
          const ssize_t n = ::read(caller_, buf, sizeof buf);
          if (n <= 0) break;
          got.append(buf, static_cast<std::size_t>(n));
        }
        if (c.key != 0 && at_key == 0 && got.size() > 300) {
          at_key = got.size();
          keyed = Clock::now();
          ASSERT_EQ(::write(caller_, &c.key, 1), 1);
        }
        // Paused: what comes in the 600 ms after the key is the window.
        if (c.key == 'p' && at_key > 0 && at_resume == 0 &&
            Clock::now() - keyed > std::chrono::milliseconds(600)) {
          before_resume = got.size();
          at_resume = 1;
          ASSERT_EQ(::write(caller_, " ", 1), 1);
        } else if (ready == 0 && (c.key != 'p' || at_resume > 0)) {
          break;  // quiet
        }
      }
    });
    EXPECT_TRUE(od_send_file("long.ans"));
    PaintBars();
    ODFlushOutput();
    caller.join();
    EXPECT_EQ(got.find('#'), std::string::npos);
    EXPECT_EQ(got.find('%'), std::string::npos);
    EXPECT_TRUE(ODSession().keys.empty());  // neither key reaches the door
    // Stopped, the file's last row never comes; otherwise it does.
    EXPECT_EQ(got.find(last_row) == std::string::npos, c.key == 's');
    if (c.key == 'p') {
      EXPECT_LE(before_resume - at_key, 400u);  // the window, no more
    }
    ExpectCallerHasTheBars(got);
  }
}

// A pause holds the file, not what replaces it: once the door clears the
// screen (a sysop's chat, say) what it draws goes without a key.
TEST_F(ScreenFileTest, AClearEndsAPausedFile) {
  using Clock = std::chrono::steady_clock;
  ODState().clock = &od_platform::SystemClock();
  ODStartLimits();
  od_control.od_always_clear = 1;
  ODSession().pacer = LinkPacer(9600);
  od_clr_scr();
  std::string got = ReadCaller();
  std::string art;
  for (int r = 1; r <= 22; ++r) {
    art += "\x1b[" + std::to_string(r) + ";1H" + std::string(70, 'a' + r);
  }
  Write("long.ans", art);
  ASSERT_TRUE(od_send_file("long.ans"));
  ASSERT_TRUE(ODSession().held_file);
  Type("p");
  ::usleep(50'000);
  ODPollCallerInput();
  ASSERT_TRUE(ODSession().held_file_paused);
  std::atomic<bool> flushed = false;
  std::thread caller([&] {
    const Clock::time_point start = Clock::now();
    bool resumed = false;
    pollfd fd{caller_, POLLIN, 0};
    while (!flushed) {
      if (::poll(&fd, 1, 50) > 0) {
        char buf[4096];
        const ssize_t n = ::read(caller_, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
      }
      if (!resumed && Clock::now() - start > std::chrono::seconds(3)) {
        resumed = true;  // a pause that held on: let it go
        ASSERT_EQ(::write(caller_, " ", 1), 1);
      }
    }
  });
  od_clr_scr();
  od_printf("chat");
  const Clock::time_point start = Clock::now();
  ODFlushOutput();
  const auto took = Clock::now() - start;
  flushed = true;
  caller.join();
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_NE(got.find("chat"), std::string::npos);
}

}  // namespace
}  // namespace kit
