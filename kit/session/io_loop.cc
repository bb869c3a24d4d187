// Moving bytes: output to the caller with back-pressure, input from the
// caller and the console into the key queue, and the waits between.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>

#include "kit/session/kernel_internal.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"

namespace kit {
namespace {

// Bytes queued here before a send waits for the link, and how much the
// operating system may hold unsent: together they keep the caller's screen
// close behind what the door draws, even at modem speeds.
constexpr std::size_t kHighWater = 2048;
constexpr int kMaxUnsentInChannel = 4096;
constexpr std::size_t kMaxQueuedKeys = 4096;
// A caller at the console has no link to set the pace; drawing as if over a
// fast one keeps a door that draws until a key is pressed from spinning.
constexpr std::int64_t kLocalBytesPerSecond = 11520;  // 115200 bps

int UnsentInChannel(const Transport& transport) {
  int unsent = 0;
  if (::ioctl(transport.write_fd(), TIOCOUTQ, &unsent) != 0) return 0;
  return unsent;
}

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

// Feeds the model and queues the bytes for the caller; never waits.
static void QueueBytes(std::string_view bytes) {
  Session& s = ODSession();
  s.model.Feed(bytes);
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

// Writes what is queued. Leaves what the encoder holds back alone, so a
// full buffer in mid-paint costs the caller no extra bytes.
static void WriteQueued() {
  Session& s = ODSession();
  if (!s.transport || ODState().exit_done) {
    s.out.clear();
    return;
  }
  while (!s.out.empty()) {
    const bool channel_full =
        UnsentInChannel(*s.transport) > kMaxUnsentInChannel;
    if (!channel_full) {
      std::size_t written = 0;
      const IoStatus status = s.transport->Write(s.out, &written);
      s.out.erase(0, written);
      if (status == IoStatus::kCarrierLost) ODCarrierLost();
      if (s.out.empty()) break;
    }
    // The link is busy: wait for room, still watching for a hang-up and
    // keeping the limits running.
    pollfd fds[2] = {{s.transport->poll_fd(), POLLIN, 0},
                     {s.transport->write_fd(),
                      static_cast<short>(channel_full ? 0 : POLLOUT), 0}};
    const int n = ::poll(fds, 2, channel_full ? 10 : 50);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ODPollCallerInput();
    }
    ODTimedChecks(/*allow_output=*/false);
  }
}

void ODSendBytes(std::string_view bytes) {
  Session& s = ODSession();
  if (bytes.empty()) return;
  QueueBytes(bytes);
  if (s.transport) {
    if (s.out.size() >= kHighWater) WriteQueued();
  } else if (s.console && s.local_backlog >= kHighWater) {
    PaceLocalOutput();
  }
}

void ODFlushEncoder() {
  std::string bytes;
  ODSession().encoder.Flush(&bytes);
  if (!bytes.empty()) QueueBytes(bytes);
}

void ODFlushOutput() {
  ODFlushEncoder();
  WriteQueued();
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
    od_kernel();
    ODFlushOutput();
    ODRenderConsole(/*force=*/false);
  }
}

}  // namespace kit
