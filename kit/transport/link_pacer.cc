#include "kit/transport/link_pacer.h"

#include <algorithm>

namespace kit {
namespace {

// Below this a window would split even a cursor move in pieces (300 bps).
constexpr std::size_t kSmallestLimit = 16;

}  // namespace

LinkPacer::LinkPacer(std::uint32_t bits_per_second) {
  const std::uint32_t bps =
      bits_per_second < kSlowestLinkBps || bits_per_second > kFastestLinkBps
          ? kDefaultLinkBps
          : bits_per_second;
  bytes_per_second_ = std::max<std::int64_t>(1, bps / 10);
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
}

void LinkPacer::NoteUnsent(std::size_t unsent) {
  if (unsent == 0) written_since_empty_ = 0;
  unsent_bound_ = std::min(unsent, written_since_empty_);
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
  const std::int64_t ms =
      (static_cast<std::int64_t>(in_flight - target) * 1000 +
       bytes_per_second_ - 1) /
      bytes_per_second_;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, most_ms));
}

}  // namespace kit
