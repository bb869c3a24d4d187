// The kit's output and input calls, in process: the kit talks to a socket
// whose other end the test holds, as a telnet caller's would be.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include "fixed_text.h"
#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/temp_dir.h"

namespace kit {
namespace {

using test_support::RowText;
using test_support::TextAt;

// The waits here are on the real clock: a lone ESC's latency, a timed
// wait for input.
class SessionIoTest : public test_support::KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    ODState().clock = &od_platform::SystemClock();
    od_control.user_attribute = 0x06;
    od_control.od_always_clear = 0;
    od_control.user_screen_length = 24;
    od_control.od_page_pausing = 1;
    od_control.od_continue_col = 0x0F;
    od_control.user_timelimit = 60;
    od_control.od_inactivity = 200;
    ODStartLimits();
    ReadCaller(50);  // telnet negotiation the transport may open with
  }

  // What the caller received within `ms`, after the kit wrote what it has.
  std::string ReadCaller(int ms) {
    ODFlushOutput();
    return ReadWithoutFlush(ms);
  }

  // What reached the caller within `ms`, leaving the kit alone.
  std::string ReadWithoutFlush(int ms) {
    std::string got;
    pollfd fd{caller_, POLLIN, 0};
    while (::poll(&fd, 1, ms) > 0) {
      char buf[4096];
      const ssize_t n = ::read(caller_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
      ms = 20;
    }
    return got;
  }

  const ScreenModel& screen() { return ODSession().encoder.shown(); }
};

TEST_F(SessionIoTest, InputStrEchoesWithinRangeAndLength) {
  const struct {
    const char* typed;
    int max;
    const char* stored;
    const char* echo;
  } cases[] = {
      {"abc\r", 47, "abc", "abc\n\r"},
      {"\b\bab\b\r", 47, "a", "ab\b \b\n\r"},  // Backspace on empty: nothing
      {"abcdef\n", 3, "abc", "abc\n\r"},        // LF ends too; past max ignored
      // DEL is Backspace; 0x1F and 0xFF (doubled: telnet) are out of range.
      {"ac\x7f\x1f\xff\xff" "b\r", 47, "ab", "ac\b \bb\n\r"},
      // Cursor keys go whole, in CSI, SS3 and modifier forms.
      {"a\x1b[Db\x1bOC\x1b[1;5Dc\r", 47, "abc", "abc\n\r"},
      {"\r", 47, "", "\n\r"},
  };
  for (const auto& c : cases) {
    Type(c.typed);
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    od_input_str(buffer, c.max, 32, 127);
    EXPECT_STREQ(buffer, c.stored) << c.typed;
    EXPECT_EQ(ReadCaller(50), c.echo) << c.typed;
  }
}

TEST_F(SessionIoTest, ExtendedKeysAreNoCharactersOfALineOrAnAnswer) {
  Type(std::string_view("a\0Kb\0S\r", 7));  // Left and Delete as NUL + code
  char buffer[64];
  od_input_str(buffer, 47, 32, 127);
  EXPECT_STREQ(buffer, "ab");
  // Up's code 'H' is not an answer. (A NUL right after the CR above would be
  // telnet's CR NUL, hence the 'x'.)
  Type(std::string_view("x\0Hy", 4));
  EXPECT_EQ(od_get_answer("Hy"), 'y');
}

TEST_F(SessionIoTest, GetInputDecodesSequencesAndKeepsRawKeys) {
  Type("\x1b[D\x04q");
  tODInputEvent event{};
  ASSERT_TRUE(od_get_input(&event, 0xFFFFFFFF, 0));
  EXPECT_EQ(event.EventType, EVENT_EXTENDED_KEY);
  EXPECT_EQ(event.chKeyPress, OD_KEY_LEFT);
  EXPECT_NE(event.bFromRemote, 0);
  ASSERT_TRUE(od_get_input(&event, 0xFFFFFFFF, 0));
  EXPECT_EQ(event.chKeyPress, OD_KEY_RIGHT);
  ASSERT_TRUE(od_get_input(&event, 0xFFFFFFFF, 0));
  EXPECT_EQ(event.EventType, EVENT_CHARACTER);
  EXPECT_EQ(event.chKeyPress, 'q');
  // od_get_key hands the same bytes over one at a time.
  Type("\x1b[C");
  EXPECT_EQ(od_get_key(true), '\x1b');
  EXPECT_EQ(od_get_key(true), '[');
  EXPECT_EQ(od_get_key(true), 'C');
  EXPECT_EQ(od_get_key(false), 0);
}

TEST_F(SessionIoTest, LoneEscapeArrivesAfterItsLatency) {
  Type("\x1b");
  const std::int64_t start = ODNowMs();
  tODInputEvent event{};
  ASSERT_TRUE(od_get_input(&event, 2000, 0));
  EXPECT_EQ(event.EventType, EVENT_CHARACTER);
  EXPECT_EQ(event.chKeyPress, 0x1B);
  EXPECT_GE(ODNowMs() - start, kEscapeLatencyMs - 10);
  // A timeout with nothing typed returns no event.
  EXPECT_FALSE(od_get_input(&event, 30, 0));
}

TEST_F(SessionIoTest, PrintfAppliesMarkupAlsoInsideInsertedText) {
  od_set_cursor(3, 1);
  od_printf("A`bright red`B%sD", "`cyan`C");
  ReadCaller(20);
  EXPECT_EQ(RowText(screen(), 2), "ABCD");
  EXPECT_EQ(screen().At(2, 0).attr, 0x07);
  EXPECT_EQ(screen().At(2, 1).attr, 0x0C);
  EXPECT_EQ(screen().At(2, 2).attr, 0x03);
  EXPECT_EQ(screen().At(2, 3).attr, 0x03);
  // An unclosed backquote: the rest is markup, never shown.
  od_set_cursor(4, 1);
  od_printf("x`green y");
  ReadCaller(20);
  EXPECT_EQ(RowText(screen(), 3), "x");
  // The formatted text stops below 512 bytes.
  od_set_cursor(5, 1);
  std::string long_text(600, 'z');
  od_printf("%s", long_text.c_str());
  const std::string sent = ReadCaller(50);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 'z'), 511);
}

// What the encoder holds back reaches the caller whenever the kit stops to
// look for a key, and the screen model shows it too.
TEST_F(SessionIoTest, HeldBackOutputGoesOutBeforeAnyWait) {
  od_set_cursor(6, 10);
  od_set_color(15, 3);
  od_repeat(' ', 20);
  EXPECT_EQ(od_get_key(false), 0);
  const std::string sent = ReadWithoutFlush(50);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 20) << sent;
  EXPECT_EQ(screen().At(5, 9).attr, 0x3F);
  EXPECT_EQ(screen().At(5, 28).attr, 0x3F);
  // The same before a timed wait for input.
  od_set_cursor(7, 10);
  od_repeat(' ', 5);
  tODInputEvent event{};
  EXPECT_FALSE(od_get_input(&event, 20, 0));
  const std::string more = ReadWithoutFlush(50);
  EXPECT_EQ(std::count(more.begin(), more.end(), ' '), 5) << more;
}

// Past the first clear the drawing calls fill a frame: it goes out when
// the kit looks for a key, and the same page drawn again costs nothing.
TEST_F(SessionIoTest, FramesGoOutAtTheWaitAndAnIdenticalPageCostsNothing) {
  od_control.od_always_clear = 1;
  od_clr_scr();
  const auto paint = [] {
    od_set_cursor(3, 10);
    od_set_color(15, 3);
    od_repeat(' ', 20);
    od_set_cursor(3, 10);
    od_printf("Hello `bright red`there");
    od_set_cursor(1, 1);
  };
  paint();
  EXPECT_EQ(od_get_key(false), 0);
  const std::string sent = ReadWithoutFlush(50);
  EXPECT_NE(sent.find("Hello"), std::string::npos) << sent;
  EXPECT_EQ(TextAt(screen(), 2, 9, 20), "Hello there         ");
  EXPECT_EQ(screen().At(2, 28).attr, 0x3F);
  EXPECT_EQ(screen().cursor_row(), 0);
  EXPECT_EQ(screen().cursor_col(), 0);
  paint();
  EXPECT_EQ(od_get_key(false), 0);
  EXPECT_EQ(ReadWithoutFlush(50), "");
}

TEST_F(SessionIoTest, PlainTerminalGetsNoColourOrCursorBytes) {
  od_control.user_ansi = 0;
  ODSession().encoder = Encoder(TermKind::kPlain);
  od_printf("`bright red`Sorry");
  od_set_color(3, 0);
  EXPECT_TRUE(od_set_cursor(5, 5));
  EXPECT_EQ(ReadCaller(20), "Sorry");
}

TEST_F(SessionIoTest, CursorBelowOneIsRefusedAndClearFollowsTheCallerSetting) {
  EXPECT_FALSE(od_set_cursor(0, 5));
  EXPECT_FALSE(od_set_cursor(5, 0));
  EXPECT_EQ(ReadCaller(20), "");
  od_control.user_attribute = 0x04;  // the caller turned clearing off
  od_clr_scr();
  EXPECT_EQ(ReadCaller(20), "");
  od_control.od_always_clear = 1;
  od_clr_scr();
  // Some terminals take the form feed as a line feed: the cursor is put
  // home by an absolute move.
  EXPECT_EQ(ReadCaller(20), "\f\x1b[H");
}

class SendFileTest : public SessionIoTest {
 protected:
  void SetUp() override {
    SessionIoTest::SetUp();
    ASSERT_TRUE(temp_.ok());
    temp_.Enter();
    dir_ = temp_.path();
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  test_support::TempDir temp_;
  std::string dir_;
};

TEST_F(SendFileTest, SendsRawStopsAtEofMarkAndFindsAnyCase) {
  Write("ART.ANS", "\x1b[2;3H\x1b[1;33mHi\x1aSAUCE00");
  EXPECT_TRUE(od_send_file("art.ans"));
  EXPECT_EQ(ReadCaller(50), "\x1b[2;3H\x1b[1;33mHi");
  EXPECT_EQ(RowText(screen(), 1), "  Hi");
  // The encoder knows where the file left the cursor and colour.
  od_printf("!");
  EXPECT_EQ(ReadCaller(50), "!");
  EXPECT_FALSE(od_send_file("missing.ans"));
  EXPECT_EQ(ReadCaller(20), "");
}

TEST_F(SendFileTest, PausesEachScreenfulAndStopsOnRequest) {
  od_control.user_screen_length = 5;  // a pause after every 3 lines
  std::string text;
  for (int i = 1; i <= 7; ++i) text += "line " + std::to_string(i) + "\r\n";
  Write("long.ans", text);
  Type("n");  // answered at the first prompt
  EXPECT_TRUE(od_send_file("long.ans"));
  const std::string got = ReadCaller(50);
  EXPECT_NE(got.find("line 3\r\n"), std::string::npos);
  EXPECT_NE(got.find("Continue? [Y/n/=]"), std::string::npos);
  EXPECT_EQ(got.find("line 4"), std::string::npos);

  // Keys typed before a file starts are type-ahead for what follows, stop
  // and pause keys too.
  od_control.od_page_pausing = 0;
  Type("ps\x1b[C");
  EXPECT_TRUE(od_send_file("long.ans"));
  EXPECT_NE(ReadCaller(50).find("line 7"), std::string::npos);
  EXPECT_EQ(od_get_key(true), 'p');
  EXPECT_EQ(od_get_key(true), 's');
  EXPECT_EQ(od_get_key(true), '\x1b');
}

// Every byte that reaches the caller is parsed once, whatever sent it: the
// drawing calls, their frame, text sent as it stands, a screen file, the
// kit's notice and repaint.
TEST_F(SendFileTest, EachByteSentIsParsedOnce) {
  Write("art.ans", "\x1b[2;3H\x1b[1;33mHi\x1b[0m\r\n\x1b[5;1H\x1b[K");
  od_control.od_always_clear = 1;
  ODSession().pacer = LinkPacer(kFastestLinkBps);
  const auto parsed = [] {
    const Session& s = ODSession();
    return s.encoder.shown().parsed_bytes() +
           s.encoder.wanted().parsed_bytes() + s.sent_model->parsed_bytes();
  };
  const auto paint = [] {
    od_set_cursor(3, 10);
    od_set_color(15, 1);
    od_repeat('-', 30);
    od_set_cursor(4, 1);
    od_printf("Hello `bright red`there\a, and on");
    EXPECT_EQ(od_get_key(false), 0);
  };
  for (const bool avatar : {false, true}) {
    od_control.user_avatar = avatar ? 1 : 0;
    ODSession().encoder = Encoder(avatar ? TermKind::kAvatar : TermKind::kAnsi);
    const std::uint64_t before = parsed();
    od_printf("`bright cyan`Before the first clear\r\n");
    od_clr_scr();
    paint();
    paint();  // the same again: nothing sent
    EXPECT_TRUE(od_send_file("art.ans"));
    ODCallerNotice("Two minutes left");
    od_set_cursor(25, 1);
    od_printf("the bottom row scrolls\n");
    ODRepaintCaller(ODSnapshotCaller());
    const std::string sent = ReadCaller(50);
    ASSERT_GT(sent.size(), 300u) << avatar;  // the repaint, at least
    EXPECT_EQ(parsed() - before, sent.size()) << avatar;
  }
  ODSession().pacer = LinkPacer();
}

// A stop key that arrives while the file is on its way ends it; a key that
// is not for the file, typed before it, stays queued.
TEST_F(SendFileTest, StopKeyArrivingDuringTheFileEndsIt) {
  od_control.od_page_pausing = 0;
  std::string text;
  for (int i = 1; i <= 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  Write("big.ans", text);
  // A function key's sequence holds an "S" or a "P" (F4, F1): it is a key
  // for what follows, whole, and neither stops nor pauses the file. A caller
  // typing ahead during the file ("xs", "xp") is not stopping it either.
  const struct {
    const char* key;
    bool stops;
  } cases[] = {{"s", true},      {"\x1bOS", false}, {"\x1bOP", false},
               {"xs", false},    {"xp", false},     {"\x1bOAs", false}};
  ODSession().pacer = LinkPacer(kFastestLinkBps);  // the whole file in 1 s
  for (const auto& c : cases) {
    Type("x");
    std::string got;
    std::thread caller([&] {
      bool typed = false;
      pollfd fd{caller_, POLLIN, 0};
      while (::poll(&fd, 1, 500) > 0) {
        char buf[4096];
        const ssize_t n = ::read(caller_, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        if (!typed && got.find("line 100\r\n") != std::string::npos) {
          typed = true;
          const std::string key = c.key;
          ASSERT_EQ(::write(caller_, key.data(), key.size()),
                    static_cast<ssize_t>(key.size()));
        }
      }
    });
    EXPECT_TRUE(od_send_file("big.ans"));
    ODFlushOutput();
    caller.join();
    EXPECT_NE(got.find("line 100\r\n"), std::string::npos) << c.key;
    EXPECT_EQ(got.find("line 20000") == std::string::npos, c.stops) << c.key;
    EXPECT_EQ(od_get_key(false), 'x') << c.key;
    for (const char* k = c.stops ? "" : c.key; *k != '\0'; ++k) {
      EXPECT_EQ(od_get_key(false), *k) << c.key;
    }
    EXPECT_EQ(od_get_key(false), 0) << c.key;
  }
  ODSession().pacer = LinkPacer();
}

}  // namespace
}  // namespace kit
