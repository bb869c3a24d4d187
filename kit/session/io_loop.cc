// Moving bytes: output to the caller paced to the link, input from the
// caller and the console into the key queue, and the waits between.
#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"

namespace kit {
namespace {

// Bytes queued here before a send waits for the link.
constexpr std::size_t kHighWater = 2048;
constexpr std::size_t kMaxQueuedKeys = 4096;
// Longest sleep while the link is busy: the checks keep running meanwhile.
constexpr int kMaxRoomWaitMs = 50;
// A caller at the console has no link to set the pace; drawing as if over a
// fast one keeps a door that draws until a key is pressed from spinning.
constexpr std::int64_t kLocalBytesPerSecond = kDefaultLinkBps / 10;

}  // namespace

Session& ODSession() {
  static Session session;
  return session;
}

std::int64_t ODNowMs() { return ODState().clock->NowMillis(); }
std::int64_t ODNowS() { return ODState().clock->NowSeconds(); }

// Waits until the console has shown `s.local_backlog` bytes at the local
// pace, or a key is pressed: then the door has something to do.
static void PaceLocalOutput() {
  Session& s = ODSession();
  const std::int64_t until =
      ODNowMs() +
      static_cast<std::int64_t>(s.local_backlog) * 1000 / kLocalBytesPerSecond;
  s.local_backlog = 0;
  ODRenderConsole(/*force=*/true);
  for (std::int64_t now = ODNowMs(); now < until; now = ODNowMs()) {
    pollfd fd{s.console->poll_fd(), POLLIN, 0};
    if (::poll(&fd, 1,
               static_cast<int>(std::min<std::int64_t>(until - now, 50))) > 0) {
      return;
    }
    ODTimedChecks(/*allow_output=*/false);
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

// Queues the bytes for the caller; never waits. The encoder that made
// them has taken them up in its model of the caller's screen.
static void QueueBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (s.transport) {
    if (s.utf8_out) {
      s.utf8_out->Convert(bytes, &s.out);
    } else {
      s.out.append(bytes);
    }
  } else if (s.console && !ODState().exit_done) {
    s.local_backlog += bytes.size();
  }
}

// Sleeps until the link has room again (or the descriptor, when
// `blocked`), reading the caller's keys and the sysop's and watching for a
// hang-up: a long screen at 2400 bps takes seconds.
static void WaitForRoom(bool blocked) {
  Session& s = ODSession();
  const int ms =
      blocked ? kMaxRoomWaitMs : s.pacer.WaitMs(ODNowMs(), kMaxRoomWaitMs);
  pollfd fds[3] = {
      {s.transport->poll_fd(), POLLIN, 0},
      {s.transport->write_fd(), static_cast<short>(blocked ? POLLOUT : 0), 0},
      {s.console ? s.console->poll_fd() : -1, POLLIN, 0}};
  const int n = ::poll(fds, 3, ms);
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    ODPollCallerInput();
  }
  if (n > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
    ODPollConsole();
  }
  // Output gone (a stdio door's reader closed its end): poll would say so
  // at once on every turn until the next carrier check.
  if (n > 0 && (fds[1].revents & (POLLHUP | POLLERR))) ODCarrierLost();
  ODTimedChecks(/*allow_output=*/false);
  ODRenderConsole(/*force=*/false);  // a long screen at 2400 bps: keep up
}

// Writes what is queued, never more at a time than the link can carry in
// its window. Leaves what the encoder holds back alone, so a full buffer in
// mid-paint costs the caller no extra bytes.
static void WriteQueued() {
  Session& s = ODSession();
  if (!s.transport || ODState().exit_done) {
    s.out.clear();
    return;
  }
  LinkPacer& pacer = s.pacer;
  while (!s.out.empty()) {
    const std::int64_t now = ODNowMs();
    // Half a window at least, unless that is all there is: a link kept
    // brim-full would cost a write for every few bytes.
    const std::size_t worth = std::min(s.out.size(), pacer.limit() / 2);
    if (pacer.Room(now) < worth && pacer.HeldBackByUnsent(now)) {
      pacer.NoteUnsent(s.transport->Unsent());
    }
    const std::size_t room = pacer.Room(now);
    bool blocked = false;
    if (room > 0 && room >= worth) {
      std::size_t written = 0;
      const IoStatus status =
          s.transport->Write(std::string_view(s.out).substr(0, room), &written);
      pacer.Wrote(now, written);
      s.out.erase(0, written);
      if (status == IoStatus::kCarrierLost) ODCarrierLost();
      if (status == IoStatus::kOk) continue;
      blocked = true;  // the descriptor itself is full
    }
    WaitForRoom(blocked);
  }
}

void ODSendBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (bytes.empty()) return;
  QueueBytes(bytes);
  if (s.transport && s.out.size() >= kHighWater) WriteQueued();
  PaceLocalOutputIfDue();
}

void ODFlushEncoder() {
  std::string bytes;
  ODSession().encoder.Flush(&bytes);
  if (!bytes.empty()) QueueBytes(bytes);
}

void ODSettleEncoder() {
  std::string bytes;
  ODSession().encoder.Settle(&bytes);
  if (!bytes.empty()) QueueBytes(bytes);
}

void ODFlushOutput() {
  ODFlushEncoder();
  WriteQueued();
  PaceLocalOutputIfDue();  // what the frame drew counts at the console too
}

void ODPollCallerInput() {
  Session& s = ODSession();
  if (!s.transport) return;
  std::string bytes;
  const IoStatus status = s.transport->Read(&bytes);
  ODDropLateProbeReply(&bytes);
  ODQueueCallerBytes(bytes);
  if (status == IoStatus::kCarrierLost) ODCarrierLost();
}

void ODQueueCallerBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (bytes.empty()) return;
  std::string cp437;
  if (s.utf8_in) {
    s.utf8_in->Convert(bytes, &cp437);
    bytes = cp437;
  }
  const std::int64_t now = ODNowMs();
  for (unsigned char c : bytes) {
    // A caller who pastes more than the door could ever read loses the rest.
    if (s.keys.size() >= kMaxQueuedKeys) break;
    s.keys.push_back(QueuedKey{c, true, now});
  }
  s.last_key_ms = now;
}

void ODWaitForInput(std::int64_t until_ms, std::size_t baseline) {
  Session& s = ODSession();
  ODFlushOutput();
  ODRenderConsole(/*force=*/true);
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
    ODKernelTurn();
    ODFlushOutput();
    ODRenderConsole(/*force=*/false);
  }
}

}  // namespace kit
