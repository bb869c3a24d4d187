// What the kit costs the caller's channel: od_kernel() between its turns,
// and output paced to the link, with a channel that counts every call (each
// a system call on a real descriptor) and holds what is written as an
// operating system would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "kit/console/console.h"
#include "kit/session/io_loop.h"
#include "kit/session/kernel.h"
#include "kit/session/kit_state.h"
#include "kit/session/limits.h"
#include "kit/session/output.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "tests/kit/session/session_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_transport.h"
#include "tests/support/quiet_console.h"

namespace kit {
namespace {

using test_support::FakeTransport;

// The pacing waits on the real clock unless a test sets a fake one.
class PacedLinkTest : public test_support::KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    od_control.od_inactivity = 200;
    ODState().clock = &od_platform::SystemClock();
  }

  // The caller's channel becomes `transport`, at `bps`.
  FakeTransport* Use(std::unique_ptr<FakeTransport> transport,
                     std::uint32_t bps) {
    FakeTransport* raw = transport.get();
    ODSession().transport = std::move(transport);
    ODSession().pacer = LinkPacer(bps);
    ODStartLimits();
    return raw;
  }

  void Type(std::string_view keys, const FakeTransport& link) {
    ASSERT_EQ(::write(link.caller_end(), keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }
};

TEST_F(PacedLinkTest, KernelTouchesTheChannelOnlyWhenItsTurnIsDue) {
  test_support::FakeClock clock;
  ODState().clock = &clock;
  FakeTransport* link = Use(std::make_unique<FakeTransport>(), 38400);
  od_kernel();  // the first turn is due at once
  const int after_first = link->calls();
  EXPECT_GT(after_first, 0);
  // A file of 100,000 records read in no time: no call at all.
  for (int record = 0; record < 100'000; ++record) od_kernel();
  EXPECT_EQ(link->calls(), after_first);
  // A key typed meanwhile is seen on the next turn.
  Type("k", *link);
  clock.AdvanceMillis(99);
  od_kernel();
  EXPECT_TRUE(ODSession().keys.empty());
  clock.AdvanceMillis(1);
  od_kernel();
  ASSERT_EQ(ODSession().keys.size(), 1u);
  EXPECT_EQ(ODSession().keys.front().value, 'k');
  // Ten seconds of records, one a millisecond: about ten turns a second.
  const int before = link->calls();
  int turns_seen = 0;
  for (int ms = 0; ms < 10'000; ++ms) {
    clock.AdvanceMillis(1);
    const int calls = link->calls();
    od_kernel();
    if (link->calls() != calls) ++turns_seen;
  }
  EXPECT_GE(turns_seen, 95);
  EXPECT_LE(turns_seen, 101);
  EXPECT_GT(link->calls(), before);
}

// A flush hands the channel no more than the link's window at a time,
// however slowly the link takes it, and every byte arrives in order.
TEST_F(PacedLinkTest, FlushKeepsInFlightWithinTheWindow) {
  const struct {
    const char* what;
    std::size_t carry_per_ask;
    std::size_t report_factor;
  } cases[] = {
      {"link slower than stated", 512, 1},
      {"buffer memory reported", 512, 4},
      {"link as fast as asked", SIZE_MAX, 1},
  };
  std::string screen;
  for (int k = 0; screen.size() < 6000; ++k) {
    screen +=
        "\x1b[" + std::to_string(k % 20 + 1) + ";5Hline " + std::to_string(k);
  }
  for (const auto& c : cases) {
    FakeTransport* link =
        Use(std::make_unique<FakeTransport>(c.carry_per_ask, c.report_factor),
            115200);
    ODSendBytes(screen);
    ODFlushOutput();
    EXPECT_TRUE(ODSession().out.empty()) << c.what;
    EXPECT_EQ(link->written(), screen) << c.what;
    EXPECT_LE(link->most_held(), ODSession().pacer.limit()) << c.what;
    EXPECT_GT(link->most_held(), ODSession().pacer.limit() / 2) << c.what;
  }
}

// While a flush waits for the link, the caller's keys are still read.
TEST_F(PacedLinkTest, KeysArriveWhileTheLinkIsBusy) {
  FakeTransport* link = Use(std::make_unique<FakeTransport>(64), 9600);
  Type("q", *link);
  ODSendBytes(std::string(600, 'x'));  // over half a second at 9600 bps
  ODFlushOutput();
  ASSERT_FALSE(ODSession().keys.empty());
  EXPECT_EQ(ODSession().keys.front().value, 'q');
  EXPECT_EQ(link->written(), std::string(600, 'x'));
}

// A console with one sysop key waiting on a pipe: it notes how much the
// caller's link had taken when the kit read the key.
class OneKeyConsole final : public test_support::QuietConsole {
 public:
  explicit OneKeyConsole(const FakeTransport* link) : link_(link) {
    EXPECT_EQ(::pipe(pipe_), 0);
    EXPECT_EQ(::write(pipe_[1], "k", 1), 1);
  }
  ~OneKeyConsole() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  int poll_fd() const override { return pipe_[0]; }
  bool ReadKey(ConsoleKey* key) override {
    char c;
    if (read_at_ != SIZE_MAX || ::read(pipe_[0], &c, 1) != 1) return false;
    read_at_ = link_->written().size();
    key->kind = ConsoleKey::Kind::kSysop;
    key->action = SysopAction::kKeyHelp;
    return true;
  }
  std::size_t read_at() const { return read_at_; }

 private:
  const FakeTransport* link_;
  int pipe_[2] = {-1, -1};
  std::size_t read_at_ = SIZE_MAX;
};

// A sysop key is taken while a long screen goes out at a slow speed, not
// only once the link has taken all of it.
TEST_F(PacedLinkTest, SysopKeysAreReadWhileTheLinkIsBusy) {
  FakeTransport* link = Use(std::make_unique<FakeTransport>(64), 9600);
  auto console = std::make_unique<OneKeyConsole>(link);
  const OneKeyConsole* keys = console.get();
  ODSession().console = std::move(console);
  ODSendBytes(std::string(600, 'x'));  // over half a second at 9600 bps
  ODFlushOutput();
  EXPECT_LT(keys->read_at(), 300u);
  EXPECT_EQ(link->written(), std::string(600, 'x'));
  ODSession().key_help = false;
  ODSession().console.reset();
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// Inactivity counts only while the door asks for a key with none queued and
// nothing owed: a caller who typed ahead of a slow screen, or who watches
// it come in, is not idle; one who leaves the door waiting is. One second
// of limit, three seconds of screen at 2400 bps.
TEST_F(PacedLinkTest, InactivityCountsOnlyWhileTheDoorAsksForAKey) {
  od_control.od_logfile_disable = 1;
  const struct {
    const char* what;
    void (*run)(FakeTransport* link);
    int exit_code;  // 0: still on after three seconds
  } cases[] = {
      {"typed ahead of a slow screen",
       [](FakeTransport* link) {
         ASSERT_EQ(::write(link->caller_end(), "xC", 2), 2);
         od_kernel();
         ODSendBytes(std::string(720, 'x'));
         ODFlushOutput();
       },
       0},
      {"watching a slow screen come in",
       [](FakeTransport*) {
         ODSendBytes(std::string(720, 'x'));
         ODFlushOutput();
       },
       0},
      {"the door asks for a key, none comes",
       [](FakeTransport*) { ODWaitForInput(ODNowMs() + 3000); }, 4},
      {"a splash drawn while the door looks for a key",
       [](FakeTransport*) {
         const std::int64_t until = ODNowMs() + 3000;
         while (ODNowMs() < until) {
           ODSendText("x");
           if (od_get_key(false) != 0) return;
         }
       },
       4},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          od_control.od_inactivity = 1;
          FakeTransport* link = Use(std::make_unique<FakeTransport>(), 2400);
          c.run(link);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.exit_code), "")
        << c.what;
  }
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// Keys waiting while the link is busy: each screen they lead to is drawn,
// but the caller gets only the difference from what it has to the newest
// one, not every screen in turn. Without keys waiting, every screen goes.
// ANSI and AVATAR alike: the cut between what went and what is taken back
// never falls inside a code of either.
TEST_F(PacedLinkTest, QueuedKeysLetTheFrameRunAheadOfABusyLink) {
  for (const TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    SCOPED_TRACE(kind == TermKind::kAvatar ? "AVATAR" : "ANSI");
    const auto draw = [](char fill) {
      od_clr_scr();
      for (int row = 1; row <= 20; ++row) {
        od_set_cursor(row, 1);
        // No runs: a repeat code would make a row cost a few bytes.
        std::string text;
        for (int col = 0; col < 70; ++col) {
          text += static_cast<char>(fill + (row + col) % 3);
        }
        od_disp_str(text.c_str());
      }
    };
    od_control.user_attribute |= 0x02;  // screen clearing on
    std::size_t sent_with_keys = 0, sent_without = 0;
    for (const bool typed_ahead : {true, false}) {
      FakeTransport* link = Use(std::make_unique<FakeTransport>(), 38400);
      ODSession().encoder = Encoder(kind);
      ODSession().sent_model->SetAvatar(kind == TermKind::kAvatar);
      ODSession().sent_model->CopyScreen(ODSession().encoder.shown());
      draw('a');
      ODFlushOutput();
      const std::size_t before = link->written().size();
      if (typed_ahead) {
        Type("uvwxyz", *link);
        od_kernel();
        ASSERT_EQ(ODSession().keys.size(), 6u);
      }
      const std::int64_t start_ms = ODNowMs();
      for (const char fill : {'d', 'g', 'j', 'm', 'p', 's'}) {
        if (typed_ahead) od_get_key(true);
        draw(fill);
      }
      const std::int64_t loop_ms = ODNowMs() - start_ms;
      const std::size_t during = link->written().size() - before;
      ODFlushOutput();
      const std::string after = link->written().substr(before);
      (typed_ahead ? sent_with_keys : sent_without) = after.size();
      if (typed_ahead) {
        // While the keys were taken only what the link carried meanwhile
        // went (38400 bps, and the window in flight at the start); at the
        // end, the difference to the newest screen (with what was queued
        // when the keys came), never the six screens typed past.
        EXPECT_LE(during,
                  static_cast<std::size_t>(3840 * loop_ms / 1000) + 1024)
            << loop_ms << " ms";
        EXPECT_LT(after.size() - during, 3u * 1400);
      }
      // Whatever went, the caller ends on the newest screen.
      ScreenModel caller;
      caller.SetAvatar(kind == TermKind::kAvatar);
      caller.Feed(link->written());
      for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 70; ++col) {
          ASSERT_EQ(caller.At(row, col).ch,
                    ODSession().encoder.shown().At(row, col).ch)
              << typed_ahead << " " << row << "," << col;
        }
      }
    }
    // Six screens of 1,400 characters each without keys waiting; with them,
    // at least two whole screens the caller typed past were never sent.
    EXPECT_GT(sent_without, 6u * 1400);
    EXPECT_LT(sent_with_keys + 2u * 1400, sent_without);
  }
}

}  // namespace
}  // namespace kit
