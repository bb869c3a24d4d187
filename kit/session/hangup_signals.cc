// od_catch_hangup_signals: SIGHUP and SIGTERM taken as a lost carrier from
// the first moment of the door's own code on.
#include <csignal>

#include "kit/session/kernel_internal.h"
#include "od_kit.h"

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
