#include "kit/transport/link_pacer.h"

#include <algorithm>

#include "kit/platform/trace.h"

namespace kit {
namespace {

// Below this a window would split even a cursor move in pieces (300 bps).
constexpr std::size_t kSmallestLimit = 16;
constexpr std::int64_t kSlowestBytesPerSecond = kSlowestLinkBps / 10;
// Askings further apart than this do not make one stretch: the door was
// not held back in between, and the line may have stood idle.
constexpr std::int64_t kStretchGapMs = 3 * kAskEveryMs;
// A stretch this long tells a line at under half the pace, a second any
// line slower or faster than the pace.
constexpr std::int64_t kFirstVerdictMs = 300;
constexpr std::int64_t kSteadyVerdictMs = 1000;

}  // namespace

LinkPacer::LinkPacer(std::uint32_t bits_per_second) {
  const std::uint32_t bps = bits_per_second < kSlowestLinkBps ||
                                    bits_per_second > kFastestLinkBps
                                ? kDefaultLinkBps
                                : bits_per_second;
  stated_ = std::max<std::int64_t>(1, bps / 10);
  SetPace(stated_);
}

void LinkPacer::SetPace(std::int64_t bytes_per_second) {
  bytes_per_second_ = std::clamp(bytes_per_second,
                                 std::min(kSlowestBytesPerSecond, stated_),
                                 stated_);
  limit_ = std::max<std::size_t>(
      kSmallestLimit,
      static_cast<std::size_t>(bytes_per_second_ * kInFlightMs / 1000));
}

void LinkPacer::Drain(std::int64_t now_ms) {
  if (!started_) {
    started_ = true;
    drained_at_ms_ = now_ms;
    return;
  }
  const std::int64_t elapsed = now_ms - drained_at_ms_;
  // A clock that stands still or steps back drains nothing and leaves the mark, so no interval is
  // credited twice.
  if (elapsed <= 0) return;
  drained_at_ms_ = now_ms;
  // Bytes per second times milliseconds: thousandths of a byte.
  link_milli_bytes_ = std::max<std::int64_t>(
      0, link_milli_bytes_ - elapsed * bytes_per_second_);
}

std::size_t LinkPacer::InFlight(std::int64_t now_ms) {
  Drain(now_ms);
  const auto on_link =
      static_cast<std::size_t>((link_milli_bytes_ + 999) / 1000);
  return std::max(on_link, unsent_bound_);
}

std::size_t LinkPacer::Room(std::int64_t now_ms) {
  const std::size_t in_flight = InFlight(now_ms);
  return in_flight < limit_ ? limit_ - in_flight : 0;
}

void LinkPacer::Wrote(std::int64_t now_ms, std::size_t bytes) {
  Drain(now_ms);
  link_milli_bytes_ += static_cast<std::int64_t>(bytes) * 1000;
  unsent_bound_ += bytes;
  written_since_empty_ += bytes;
  written_total_ += bytes;
}

void LinkPacer::NoteUnsent(std::size_t unsent) {
  // Bytes written before an empty answer have left, so they must not loosen later bounds.
  if (unsent == 0) written_since_empty_ = 0;
  unsent_bound_ = std::min(unsent, written_since_empty_);
}

bool LinkPacer::BacklogDue(std::int64_t now_ms) const {
  return asked_at_ms_ < 0 || now_ms - asked_at_ms_ >= kAskEveryMs;
}

void LinkPacer::NoteBacklog(std::int64_t now_ms, std::size_t unsent,
                            std::size_t undelivered) {
  NoteUnsent(unsent);
  Drain(now_ms);
  const std::uint64_t held = std::min<std::uint64_t>(unsent, written_total_);
  const std::uint64_t sent = written_total_ - held;
  const bool asked_just_now =
      asked_at_ms_ >= 0 && now_ms - asked_at_ms_ <= kStretchGapMs;
  const bool in_stretch = stretch_from_ms_ >= 0 && asked_just_now;
  asked_at_ms_ = now_ms;
  if (held == 0) {
    ProbeUp(now_ms, asked_just_now, undelivered - std::min(unsent, undelivered));
  } else {
    probe_from_ms_ = -1;
  }
  // What the far end has taken at least: all but what may wait there.
  const std::uint64_t taken =
      written_total_ - std::min<std::uint64_t>(undelivered, written_total_);
  if (!in_stretch) {
    stretch_from_ms_ = held > 0 ? now_ms : -1;
    sent_at_stretch_ = sent;
    taken_at_stretch_ = taken;
    stretch_askings_ = 1;
    rebased_ = false;
    return;
  }
  if (held > 0) ++stretch_askings_;
  const std::int64_t span = now_ms - stretch_from_ms_;
  if (held == 0) {
    // What waited went out. A line that opens in bursts (a receive window
    // told again only once half of it is free) has shown its rate only
    // now: what the caller took is what left here and what its buffer
    // gave up meanwhile, and it holds no more than it says.
    if (span >= kFirstVerdictMs && taken >= taken_at_stretch_) {
      sent_at_stretch_ = taken_at_stretch_;
      Judge(taken, span, undelivered, true);
      link_milli_bytes_ = std::min(
          link_milli_bytes_, static_cast<std::int64_t>(undelivered) * 1000);
    } else if (stretch_askings_ >= 2 && bytes_per_second_ < stated_) {
      // Too short to measure, but the window stayed shut for more than a
      // moment: the pace is over the
      // line's. A little slower, and what waits there drains first.
      SetPace(bytes_per_second_ - bytes_per_second_ / 8);
      link_milli_bytes_ = std::max(
          link_milli_bytes_, static_cast<std::int64_t>(undelivered) * 1000);
    }
    stretch_from_ms_ = -1;
    return;
  }
  if (span >= kFirstVerdictMs) Judge(sent, span, undelivered, false);
}

// Held back by its own pace, nothing waiting here: if what the caller has
// not read did not grow over a second, the line took all of it, and may
// take more. A measure taken while the door itself held the line short
// tells only that much; the pace rises an eighth at a time, never past the
// stated speed, until the caller's share grows or bytes wait here again.
void LinkPacer::ProbeUp(std::int64_t now_ms, bool asked_just_now,
                        std::size_t unread) {
  if (bytes_per_second_ >= stated_) {
    probe_from_ms_ = -1;
    return;
  }
  if (!asked_just_now || probe_from_ms_ < 0) {
    probe_from_ms_ = now_ms;
    probe_unread_ = unread;
    return;
  }
  const std::int64_t span = now_ms - probe_from_ms_;
  if (span < kSteadyVerdictMs) return;
  if (unread <= probe_unread_ + limit_) {
    ZBX_TRACE("the line kept up at %lld B/s: faster",
              static_cast<long long>(bytes_per_second_));
    SetPace(bytes_per_second_ + std::max<std::int64_t>(1, bytes_per_second_ / 8));
  } else {
    // The caller's share grew: the line took the pace less that growth.
    const auto growth = static_cast<std::int64_t>(unread - probe_unread_) *
                        1000 / span;
    const std::int64_t line = bytes_per_second_ - growth;
    ZBX_TRACE("the caller's unread share grew %lld B/s: pace %lld B/s",
              static_cast<long long>(growth),
              static_cast<long long>(line - line / 16));
    SetPace(line - line / 16);
    // What the caller has not read is on the line, ahead of anything more.
    link_milli_bytes_ = std::max(link_milli_bytes_,
                                 static_cast<std::int64_t>(unread) * 1000);
  }
  probe_from_ms_ = now_ms;
  probe_unread_ = unread;
}

void LinkPacer::Judge(std::uint64_t sent, std::int64_t span,
                      std::size_t undelivered, bool whole) {
  if (sent < sent_at_stretch_) return;
  const auto rate = static_cast<std::int64_t>(
      (sent - sent_at_stretch_) * 1000 / static_cast<std::uint64_t>(span));
  // Far off, or clearly under the pace: slower. (A line at exactly the
  // pace measures a hair either side of it, and must not wear it down.)
  // Then the pace is set a little under the rate measured: a pace over the
  // line's would fill the caller's buffer unseen.
  const bool slower =
      rate * 2 < bytes_per_second_ ||
      (span >= kSteadyVerdictMs &&
       rate < bytes_per_second_ - bytes_per_second_ / 16);
  // The pace is set a little under the rate measured: a measure that came
  // out a few bytes high would otherwise fill the caller's buffer by as
  // much every second, unseen until it is full.
  const std::int64_t pace = rate - rate / 16;
  if (slower) {
    ZBX_TRACE("the line took %lld B/s over %lld ms, under the pace of %lld "
              "B/s: slower",
              static_cast<long long>(rate), static_cast<long long>(span),
              static_cast<long long>(bytes_per_second_));
    SetPace(pace);
    // What was sent at the old pace and has not reached the caller is on
    // the line, at the line's pace. (With bytes waiting here the caller's
    // window is shut, so what it shows shut is what waits unread.) Once a
    // stretch: the window's count stands still until it opens again.
    if (!rebased_) {
      rebased_ = true;
      link_milli_bytes_ = std::max(
          link_milli_bytes_, static_cast<std::int64_t>(undelivered) * 1000);
    }
  } else if ((whole && pace > bytes_per_second_) ||
             (span >= kSteadyVerdictMs && rate > bytes_per_second_ * 9 / 8)) {
    ZBX_TRACE("the line took %lld B/s over %lld ms: pace %lld B/s",
              static_cast<long long>(rate), static_cast<long long>(span),
              static_cast<long long>(pace));
    SetPace(pace);  // an early verdict, taken before the line showed its rate
  }
}

bool LinkPacer::HeldBackByUnsent(std::int64_t now_ms) {
  Drain(now_ms);
  const auto on_link =
      static_cast<std::size_t>((link_milli_bytes_ + 999) / 1000);
  return unsent_bound_ > on_link;
}

int LinkPacer::WaitMs(std::int64_t now_ms, int most_ms) {
  const std::size_t in_flight = InFlight(now_ms);
  const std::size_t target = limit_ / 2;
  if (in_flight <= target) return 1;
  // Rounded up, so the sleep is not short: at 115200 bps a full 1152 bytes must fall to 576, which
  // takes 50 ms.
  const std::int64_t ms =
      (static_cast<std::int64_t>(in_flight - target) * 1000 +
       bytes_per_second_ - 1) /
      bytes_per_second_;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, most_ms));
}

}  // namespace kit
