#include "kit/transport/link_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace kit {
namespace {

TEST(LinkPacerTest, WindowIsATenthOfASecondOfTheStatedSpeed) {
  const struct {
    std::uint32_t bps;
    std::size_t limit;
  } cases[] = {
      {2400, 24},
      {9600, 96},
      {38400, 384},
      {115200, 1152},
      // Unknown: the default speed.
      {0, 1152},
      // The fastest serial adapters, and past them a number no link runs at (a
      // drop file's -1): taken as unknown, not as no pacing at all.
      {4000000, 40000},
      {4000001, 1152},
      {4294967295u, 1152},
      // Never a window too small for a cursor move.
      {300, 16},
      // Under the slowest modem: a drop file's "1" or a misread line, not a
      // speed to send a few bytes a second at.
      {299, 1152},
      {1, 1152},
      {2, 1152},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkPacer(c.bps).limit(), c.limit) << c.bps;
  }
}

// A writer that takes all the room it is given, over a line that really
// carries `real_bps` and an operating system that reports `report_factor`
// times what it holds (a local socket counts buffer memory), millisecond
// by millisecond for ten seconds.
struct LineCase {
  const char* what;
  std::uint32_t stated_bps;
  std::uint32_t real_bps;
  std::size_t report_factor;
};

class PacedLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(PacedLineTest, InFlightStaysInTheWindowAndTheLineStaysBusy) {
  const LineCase& c = GetParam();
  LinkPacer pacer(c.stated_bps);
  const std::int64_t real_per_s = c.real_bps / 10;
  std::int64_t held = 0;  // what the operating system holds
  std::int64_t written = 0;
  std::int64_t carried_milli = 0;  // thousandths of a byte the line took
  std::size_t most_held = 0;
  std::int64_t most_ahead = 0;  // written beyond what the stated speed took
  for (std::int64_t now = 0; now < 10'000; ++now) {
    carried_milli += real_per_s;
    const std::int64_t carry = std::min(held, carried_milli / 1000);
    held -= carry;
    carried_milli =
        carry < carried_milli / 1000 ? 0 : carried_milli - carry * 1000;
    if (pacer.Room(now) == 0 || pacer.HeldBackByUnsent(now)) {
      pacer.NoteUnsent(static_cast<std::size_t>(held) * c.report_factor);
    }
    const std::size_t room = pacer.Room(now);
    pacer.Wrote(now, room);
    held += static_cast<std::int64_t>(room);
    written += static_cast<std::int64_t>(room);
    most_held = std::max(most_held, static_cast<std::size_t>(held));
    most_ahead = std::max(
        most_ahead, written - (now + 1) * pacer.bytes_per_second() / 1000);
  }
  EXPECT_LE(most_held, pacer.limit()) << c.what;
  EXPECT_LE(most_ahead, static_cast<std::int64_t>(pacer.limit())) << c.what;
  // Over ten seconds the slower of the two speeds is nearly all used.
  const std::int64_t slower = std::min(c.stated_bps, c.real_bps) / 10;
  EXPECT_GE(written, slower * 10 * 9 / 10) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PacedLineTest,
    testing::Values(LineCase{"2400 on a fast link", 2400, 10'000'000, 1},
                    LineCase{"2400 as stated", 2400, 2400, 1},
                    LineCase{"38400 on a 9600 line", 38400, 9600, 1},
                    LineCase{"115200 on a fast link", 115200, 10'000'000, 1},
                    LineCase{"9600, buffer memory counted", 9600, 9600, 4},
                    LineCase{"unknown on a 2400 line", 0, 2400, 1}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(LinkPacerTest, WaitLastsUntilHalfTheWindowIsFree) {
  LinkPacer pacer(2400);  // 240 bytes a second, a window of 24
  EXPECT_EQ(pacer.Room(1000), 24u);
  pacer.Wrote(1000, 24);
  EXPECT_EQ(pacer.Room(1000), 0u);
  EXPECT_EQ(pacer.WaitMs(1000, 500), 50);  // 12 bytes at 240 a second
  EXPECT_EQ(pacer.WaitMs(1000, 20), 20);   // never longer than asked
  // Until asked, the operating system may still hold all 24.
  EXPECT_TRUE(pacer.HeldBackByUnsent(1050));
  EXPECT_EQ(pacer.Room(1050), 0u);
  pacer.NoteUnsent(0);  // it has handed them to the line
  EXPECT_FALSE(pacer.HeldBackByUnsent(1050));
  EXPECT_EQ(pacer.WaitMs(1050, 500), 1);  // half free: go
  EXPECT_EQ(pacer.Room(1050), 12u);
  // Time that passed with nothing to send is no credit for a burst.
  EXPECT_EQ(pacer.Room(60'000), 24u);
}

TEST(LinkPacerTest, QueueCountIsBoundedByWhatWasWritten) {
  LinkPacer pacer(1'000'000);  // a window of 10,000
  pacer.Wrote(0, 100);
  pacer.NoteUnsent(5000);  // memory, not bytes: at most the 100 written
  EXPECT_FALSE(pacer.HeldBackByUnsent(0));
  pacer.NoteUnsent(0);
  pacer.Wrote(0, 50);
  pacer.NoteUnsent(5000);
  // The 100 before the queue was seen empty are gone.
  EXPECT_EQ(pacer.Room(1000), 10'000u - 50u);
  EXPECT_TRUE(pacer.HeldBackByUnsent(1000));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A telnet bridge to a slower modem, millisecond by millisecond: the
// operating system's send queue, a caller's receive buffer of 2 KB whose
// window, once shut below half, is told again only when half is free (as a
// TCP receiver avoids small windows), and a reader at the line's real
// speed. The writer always has
// more to send and goes whenever half the pacer's window is free, asking
// the operating system as the door does while held back.
struct BridgeCase {
  const char* what;
  std::uint32_t stated_bps;
  std::uint32_t real_bps;
  // The reader takes only a quarter of the line this long at first (a
  // caller's terminal busy drawing): the pace measured then is too low.
  std::int64_t slow_start_ms = 0;
};

struct BridgeRun {
  std::int64_t pace_at_1s = 0;  // the pacer's bytes a second after 1 s
  std::int64_t final_pace = 0;
  std::int64_t peak_after_drain = 0;  // most ahead of the reader, late on
  std::int64_t read_last_10s = 0;
};

BridgeRun RunBridge(const BridgeCase& c) {
  constexpr std::int64_t kBuffer = 2048;
  constexpr std::int64_t kRunMs = 60'000;
  LinkPacer pacer(c.stated_bps);
  const std::int64_t real_per_s = c.real_bps / 10;
  std::int64_t queue = 0;         // in the sending operating system
  std::int64_t buffered = 0;      // in the receive buffer, unread
  std::int64_t window = kBuffer;  // as last told to the sender
  std::int64_t read_milli = 0;
  std::int64_t read = 0;
  BridgeRun run;
  for (std::int64_t now = 0; now < kRunMs; ++now) {
    const std::int64_t moved = std::min(queue, window);
    queue -= moved;
    window -= moved;
    buffered += moved;
    read_milli += now < c.slow_start_ms ? real_per_s / 4 : real_per_s;
    const std::int64_t take = std::min(buffered, read_milli / 1000);
    buffered -= take;
    read_milli = take < read_milli / 1000 ? 0 : read_milli - take * 1000;
    if (now >= kRunMs - 10'000) run.read_last_10s += take;
    read += take;
    const std::int64_t free = kBuffer - buffered;
    // A window shut below half is told again once half is free, a wide
    // one as the reader frees room.
    if (free > window && (window >= kBuffer / 2 || free >= kBuffer / 2)) {
      window = free;
    }
    const std::size_t worth = pacer.limit() / 2;
    if (pacer.Room(now) < worth &&
        (pacer.HeldBackByUnsent(now) || pacer.BacklogDue(now))) {
      pacer.NoteBacklog(now, static_cast<std::size_t>(queue),
                        static_cast<std::size_t>(queue + kBuffer - window));
    }
    const std::size_t room = pacer.Room(now);
    if (room >= worth) {
      pacer.Wrote(now, room);
      queue += static_cast<std::int64_t>(room);
    }
    if (now == 1000) run.pace_at_1s = pacer.bytes_per_second();
    // Late on, whatever the first second left has long drained.
    if (now >= kRunMs / 2) {
      run.peak_after_drain = std::max(run.peak_after_drain, queue + buffered);
    }
  }
  run.final_pace = pacer.bytes_per_second();
  return run;
}

class BridgeLineTest : public testing::TestWithParam<BridgeCase> {};

TEST_P(BridgeLineTest, SlowerLineIsFoundAndNeverOverfilled) {
  const BridgeCase& c = GetParam();
  const BridgeRun run = RunBridge(c);
  const std::int64_t real_per_s = c.real_bps / 10;
  const std::int64_t stated_per_s = LinkPacer(c.stated_bps).bytes_per_second();
  if (real_per_s < stated_per_s) {
    // Found within a second: paced at no more than a third over the line.
    EXPECT_LE(run.pace_at_1s, real_per_s * 4 / 3) << c.what;
    // What waits ahead of the reader is at most half a second of the line.
    EXPECT_LE(run.peak_after_drain, real_per_s / 2) << c.what;
  } else {
    EXPECT_EQ(run.final_pace, stated_per_s) << c.what;
  }
  // And the line is kept busy: over the last ten seconds nearly all of the
  // slower speed is used, also after a pace measured too low.
  const std::int64_t slower = std::min(real_per_s, stated_per_s);
  EXPECT_GE(run.read_last_10s, slower * 10 * 9 / 10) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bridges, BridgeLineTest,
    testing::Values(BridgeCase{"115200 on a 2400 line", 115200, 2400},
                    BridgeCase{"38400 on a 2400 line", 38400, 2400},
                    BridgeCase{"38400 on a 9600 line", 38400, 9600},
                    BridgeCase{"unknown on a 2400 line", 0, 2400},
                    BridgeCase{"2400 as stated", 2400, 2400},
                    BridgeCase{"115200 on a fast link", 115200, 10'000'000},
                    BridgeCase{"9600 as stated", 9600, 9600},
                    BridgeCase{"38400 on a 2400 line read slowly at first",
                               38400, 2400, 20'000}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace kit
