// How much the door may hand the operating system for the caller right now,
// so that no more than about 100 ms of the caller's link time is in flight:
// a key then overtakes the screen at once, at any speed.
//
// Two counts bound what is in flight. The link itself, modelled from its
// speed: what was written, less what the speed has carried since. And what
// the operating system still holds for the descriptor (TIOCOUTQ and the
// like), known only when asked: between two askings it is taken as the last
// answer plus everything written since, an upper bound.
//
// The speed starts as the stated one and is measured while the door is
// held back: how fast the bytes the far end has not taken yet drain. A line
// slower than stated (a modem behind a telnet bridge) is found within a
// second; then what is already on its way is counted as on the link, so
// nothing more goes until the caller has it, and the pace is the line's.
// Where the line later keeps up with everything (nothing waits here, and
// what the caller has not read does not grow over a second), the pace
// rises an eighth at a time, never past the stated speed; where the
// caller's unread share grows instead, the pace drops to what the line
// took.
// Pure: the caller passes the clock's milliseconds.
#ifndef ZBX_KIT_TRANSPORT_LINK_PACER_H_
#define ZBX_KIT_TRANSPORT_LINK_PACER_H_

#include <cstddef>
#include <cstdint>

namespace kit {

// A caller at the console, or on a link whose speed nobody gave.
inline constexpr std::uint32_t kDefaultLinkBps = 115200;
// The fastest serial adapters; a stated speed past theirs is no link's (a
// drop file's -1 read as a number) and counts as unknown.
inline constexpr std::uint32_t kFastestLinkBps = 4000000;
// No modem ran slower; a stated speed under this is a drop file's "1" or a
// line it misread, and pacing to it would send a few bytes a second.
inline constexpr std::uint32_t kSlowestLinkBps = 300;
inline constexpr std::int64_t kInFlightMs = 100;
// How often the door asks the operating system while it is held back.
inline constexpr std::int64_t kAskEveryMs = 100;

class LinkPacer final {
 public:
  // `bits_per_second` under kSlowestLinkBps or past kFastestLinkBps: the
  // speed is unknown (kDefaultLinkBps). Ten bits carry a byte (8N1).
  explicit LinkPacer(std::uint32_t bits_per_second = 0);

  // The pace now: the stated speed, or the line's as measured.
  std::int64_t bytes_per_second() const { return bytes_per_second_; }
  std::int64_t stated_bytes_per_second() const { return stated_; }
  // Most bytes in flight: kInFlightMs of the link, and never less than a
  // few bytes, so that one write is never split byte by byte.
  std::size_t limit() const { return limit_; }

  // Bytes that may go now without passing the limit.
  std::size_t Room(std::int64_t now_ms);
  // Records a write of `bytes` at `now_ms`.
  void Wrote(std::int64_t now_ms, std::size_t bytes);
  // What the operating system holds, as just asked. `unsent` may count more
  // than the bytes themselves (a socket that reports buffer memory): the
  // bytes written since it last held nothing bound it too.
  void NoteUnsent(std::size_t unsent);
  // The same, asked while the door is held back: how fast `unsent` drains
  // then is the line's speed. `undelivered` is what the far end may not
  // have taken yet (at least `unsent`; for TCP also what is not
  // acknowledged, and the part of the caller's receive window that is shut).
  void NoteBacklog(std::int64_t now_ms, std::size_t unsent,
                   std::size_t undelivered);
  // True when the door, held back, should ask the operating system again:
  // kAskEveryMs since the last asking.
  bool BacklogDue(std::int64_t now_ms) const;
  // True while the operating system's count (not the link's) is what keeps
  // Room() small: then only asking it again shows that room opened.
  bool HeldBackByUnsent(std::int64_t now_ms);
  // How long to sleep before half the limit is free again, at the current
  // pace: 1 to `most_ms` milliseconds.
  int WaitMs(std::int64_t now_ms, int most_ms);

 private:
  std::size_t InFlight(std::int64_t now_ms);
  void Drain(std::int64_t now_ms);
  void SetPace(std::int64_t bytes_per_second);
  // The pace from what went out over the stretch's `span` milliseconds;
  // `whole`: the stretch ended with all of it gone, the surest measure.
  void Judge(std::uint64_t sent, std::int64_t span, std::size_t undelivered,
             bool whole);
  void ProbeUp(std::int64_t now_ms, bool asked_just_now, std::size_t unread);

  std::int64_t stated_;
  std::int64_t bytes_per_second_;
  std::size_t limit_;
  // The link's backlog in thousandths of a byte, so that slow speeds drain
  // it exactly, millisecond by millisecond.
  std::int64_t link_milli_bytes_ = 0;
  std::int64_t drained_at_ms_ = 0;
  bool started_ = false;
  std::size_t unsent_bound_ = 0;         // the operating system, at most
  std::size_t written_since_empty_ = 0;  // since it was last seen empty

  // The measurement: a stretch of askings no more than a moment apart, with
  // something unsent at each, and how much went out meanwhile.
  std::uint64_t written_total_ = 0;
  std::int64_t asked_at_ms_ = -1;
  std::int64_t stretch_from_ms_ = -1;  // -1: no stretch
  std::uint64_t sent_at_stretch_ = 0;
  std::uint64_t taken_at_stretch_ = 0;
  int stretch_askings_ = 0;  // with bytes waiting here
  bool rebased_ = false;  // what waits unread is on the link already
  // Probing for a faster line: since when, and what the caller had not
  // read then.
  std::int64_t probe_from_ms_ = -1;
  std::size_t probe_unread_ = 0;
};

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_LINK_PACER_H_
