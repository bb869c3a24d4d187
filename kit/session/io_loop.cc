// Moving bytes: output to the caller paced to the link, the caller's input
// into the key queue, and the waits between, which run the kernel's duties.
#include "kit/session/io_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "kit/platform/trace.h"
#include "kit/screen/resting_cut.h"
#include "kit/session/charset_probe.h"
#include "kit/session/held_file.h"
#include "kit/session/kit_state.h"
#include "kit/session/queues.h"
#include "kit/session/session.h"
#include "kit/session/shutdown.h"

namespace kit {
namespace {

// Bytes queued here before a send waits for the link.
constexpr std::size_t kHighWater = 2048;
// Longest sleep while the link is busy: the checks keep running meanwhile.
constexpr int kMaxRoomWaitMs = 50;
// Most the frame runs ahead of a busy link by, in queued bytes.
constexpr std::size_t kMostAhead = std::size_t{256} * 1024;
// A caller at the console has no link to set the pace; drawing as if over a
// fast one keeps a door that draws until a key is pressed from spinning.
constexpr std::int64_t kLocalBytesPerSecond = kDefaultLinkBps / 10;

// The kernel's duties, or none where no kernel was given (a session that
// od_init did not open).
const WaitDuties& Meanwhile() {
  static constexpr WaitDuties kNone{[] {}, [](bool) {}, [] {}, [](bool) {}};
  const WaitDuties& d = ODSession().duties;
  return d.turn != nullptr ? d : kNone;
}

}  // namespace

// Waits until the console has shown `s.local_backlog` bytes at the local
// pace, or a key is pressed: then the door has something to do.
static void PaceLocalOutput() {
  Session& s = ODSession();
  const std::int64_t until =
      ODNowMs() +
      static_cast<std::int64_t>(s.local_backlog) * 1000 / kLocalBytesPerSecond;
  s.local_backlog = 0;
  Meanwhile().render_console(/*force=*/true);
  for (std::int64_t now = ODNowMs(); now < until; now = ODNowMs()) {
    pollfd fd{s.console->poll_fd(), POLLIN, 0};
    if (::poll(&fd, 1,
               static_cast<int>(std::min<std::int64_t>(until - now, 50))) > 0) {
      return;
    }
    Meanwhile().timed_checks(/*allow_output=*/false);
  }
}

// A local caller's screen is drawn at the local pace once enough is owed:
// a door that draws until a key is pressed would otherwise spin, and owe
// the next screen its wait.
static void PaceLocalOutputIfDue() {
  const Session& s = ODSession();
  if (!s.transport && s.console && s.local_backlog >= kHighWater) {
    PaceLocalOutput();
  }
}

// Sleeps until the link has room again (or the descriptor, when
// `blocked`), reading the caller's keys and the sysop's and watching for a
// hang-up: a long screen at 2400 bps takes seconds.
static void WaitForRoom(bool blocked) {
  Session& s = ODSession();
  // A screen the caller waits for; a notice or an animation while the door
  // asks for a key is not, nor one the caller paused.
  if (!s.asking_for_key && !ODHeldFilePaused()) s.last_busy_ms = ODNowMs();
  // Paused by the caller: nothing goes until the next key.
  const int ms = blocked || ODHeldFilePaused()
                     ? kMaxRoomWaitMs
                     : s.pacer.WaitMs(ODNowMs(), kMaxRoomWaitMs);
  ZBX_TRACE("%s: up to %d ms",
            blocked ? "the channel takes nothing" : "paced to the link", ms);
  pollfd fds[3] = {
      {s.transport->poll_fd(), POLLIN, 0},
      {s.transport->write_fd(), static_cast<short>(blocked ? POLLOUT : 0), 0},
      {s.console ? s.console->poll_fd() : -1, POLLIN, 0}};
  const int n = ::poll(fds, 3, ms);
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    ODPollCallerInput();
  }
  if (n > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
    Meanwhile().poll_console();
  }
  // Output gone (a stdio door's reader closed its end): poll would say so
  // at once on every turn until the next carrier check.
  if (n > 0 && (fds[1].revents & (POLLHUP | POLLERR))) ODCarrierLost();
  Meanwhile().timed_checks(/*allow_output=*/false);
  // A long screen at 2400 bps: the console keeps up.
  Meanwhile().render_console(/*force=*/false);
}

// The link has taken all that was queued: the caller's screen is the
// encoder's shown one, and the next bytes written start from it. Inside a
// sequence the bytes written are kept on, since a copy takes no parser
// state along.
static void CaughtUp() {
  Session& s = ODSession();
  if (s.encoder.shown().InSequence()) return;
  s.sent_model->CopyScreen(s.encoder.shown());
  s.written_ahead.clear();
  ODHeldFileCaughtUp();
}

// Writes what is queued, never more at a time than the link can carry in
// its window. Leaves what the encoder holds back alone, so a full buffer in
// mid-paint costs the caller no extra bytes. With `may_run_ahead`, while
// keys wait and the link is busy, returns instead of waiting: the program
// takes the next key, and the caller gets the newest screen, not each one.
static void WriteQueued(bool may_run_ahead) {
  Session& s = ODSession();
  if (!s.transport || ODState().exit_done) {
    s.out.clear();
    return;
  }
  LinkPacer& pacer = s.pacer;
  while (!s.out.empty()) {
    if (ODHeldFilePaused()) {
      WaitForRoom(/*blocked=*/false);
      continue;
    }
    const std::int64_t now = ODNowMs();
    // Half a window at least, unless that is all there is: a link kept
    // brim-full would cost a write for every few bytes.
    const std::size_t worth = std::min(s.out.size(), pacer.limit() / 2);
    if (pacer.Room(now) < worth &&
        (pacer.HeldBackByUnsent(now) || pacer.BacklogDue(now))) {
      // Held back: what the operating system holds shows room, and how
      // fast it drains shows the line's real speed.
      const Transport::Backlog backlog = s.transport->AskBacklog();
      if (backlog.in_bytes) {
        pacer.NoteBacklog(now, backlog.unsent, backlog.undelivered);
      } else {
        pacer.NoteUnsent(backlog.unsent);
      }
    }
    const std::size_t room = pacer.Room(now);
    bool blocked = false;
    const bool follow = ODCanTakeBackQueued();
    if (room > 0 && room >= worth) {
      if (s.ran_ahead) {
        ODReplacePassedOver();
        if (s.out.empty()) break;
      }
      const std::size_t piece =
          follow ? RestingCut(s.out, std::min(room, s.out.size()),
                              s.encoder.kind() == TermKind::kAvatar)
                 : room;
      std::size_t written = 0;
      const IoStatus status = s.transport->Write(
          std::string_view(s.out).substr(0, piece), &written);
      pacer.Wrote(now, written);
      if (follow) {
        s.written_ahead.append(s.out, 0, written);
        s.sent_at_rest = written == std::min(piece, s.out.size());
      }
      s.out.erase(0, written);
      if (s.out.empty()) CaughtUp();
      if (status == IoStatus::kCarrierLost) ODCarrierLost();
      if (status == IoStatus::kOk) continue;
      blocked = true;  // the descriptor itself is full
    }
    // Keys wait: the program may take the next one. Or what is queued is
    // already passed over, and a screen file, which cannot replace it
    // until its end, is on its way: no waiting for bytes nobody needs.
    const bool passed_over = s.ran_ahead && s.in_screen_file;
    if (may_run_ahead && follow && (!s.keys.empty() || passed_over) &&
        s.out.size() < kMostAhead) {
      s.ran_ahead = true;
      return;
    }
    WaitForRoom(blocked);
  }
}

void ODSendBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (bytes.empty()) return;
  ODQueueBytes(bytes);
  if (s.transport && s.out.size() >= kHighWater) WriteQueued(true);
  PaceLocalOutputIfDue();
}

void ODFlushOutput() {
  ODFlushEncoder();
  WriteQueued(false);
  PaceLocalOutputIfDue();  // what the frame drew counts at the console too
}

void ODPollCallerInput() {
  Session& s = ODSession();
  if (!s.transport) return;
  std::string bytes;
  const IoStatus status = s.transport->Read(&bytes);
  ODDropLateProbeReply(&bytes);
  const std::size_t from = s.keys.size();
  ODQueueCallerBytes(bytes);
  ODHeldFileKeys(from);
  if (status == IoStatus::kCarrierLost) ODCarrierLost();
}

void ODWaitForInput(std::int64_t until_ms, std::size_t baseline) {
  Session& s = ODSession();
  ODFlushOutput();
  Meanwhile().render_console(/*force=*/true);
  const AskingForKey asking;
  while (s.keys.size() <= baseline) {
    const std::int64_t now = ODNowMs();
    if (now >= until_ms) return;
    pollfd fds[2];
    int count = 0;
    if (s.transport) fds[count++] = {s.transport->poll_fd(), POLLIN, 0};
    if (s.console) fds[count++] = {s.console->poll_fd(), POLLIN, 0};
    const std::int64_t wait = std::clamp<std::int64_t>(
        std::min(until_ms, s.next_check_ms) - now, 0, 250);
    const int n =
        ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(wait));
    if (n < 0 && errno != EINTR) ODState().clock->SleepMillis(10);
    Meanwhile().turn();
    ODFlushOutput();
    Meanwhile().render_console(/*force=*/false);
  }
}

}  // namespace kit
