// od_catch_hangup_signals: SIGHUP and SIGTERM taken as a lost carrier from
// the first moment of the door's own code on.
#include "kit/session/hangup_signals.h"

#include <csignal>

#include "od_kit.h"

namespace kit {
namespace {

volatile std::sig_atomic_t g_hangup_signalled = 0;

}  // namespace

void ODNoteHangupSignal() { g_hangup_signalled = 1; }
bool ODHangupSignalled() { return g_hangup_signalled != 0; }

}  // namespace kit

namespace {

void OnHangupSignal(int) { kit::ODNoteHangupSignal(); }

}  // namespace

void od_catch_hangup_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnHangupSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGHUP, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // Only now, with the handler in: one that came while they were blocked
  // is taken by it here.
  sigset_t hangups;
  sigemptyset(&hangups);
  sigaddset(&hangups, SIGHUP);
  sigaddset(&hangups, SIGTERM);
  ::sigprocmask(SIG_UNBLOCK, &hangups, nullptr);
}
