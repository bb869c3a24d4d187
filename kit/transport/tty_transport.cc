/*
 * Carries a caller's bytes over a borrowed descriptor: reads and writes share one channel, and
 * input also passes through the Enter-folding state held in the object. Construction tries to
 * switch a terminal to raw mode. Release restores the mode and then the descriptor flags, and the
 * destructor calls it too, so an owner may skip it. After release, reads and writes report a lost
 * carrier without touching the channel.
 */
#include "kit/transport/tty_transport.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "kit/transport/enter_fold.h"
#include "kit/transport/fd_channel.h"
#include "kit/transport/release_guard.h"
#include "kit/transport/terminal_mode.h"

namespace kit {
namespace {

class TtyTransport final : public Transport, private ReleaseGuard {
 public:
  explicit TtyTransport(int fd)
      : channel_(fd, /*is_socket=*/false), is_tty_(::isatty(fd) == 1) {
    std::string ignored;  // a terminal that refuses raw mode still works
    if (is_tty_) (void)mode_.EnterRaw(fd, RawModeOptions{}, &ignored);
  }
  ~TtyTransport() override { Release(/*hangup=*/false); }

  IoStatus Read(std::string* out) override {
    if (released()) return IoStatus::kCarrierLost;
    return ReadSomeFolded(channel_, enter_, out);
  }
  // The count is zeroed first, so a write refused after release reports no bytes sent.
  IoStatus Write(std::string_view bytes, std::size_t* written) override {
    *written = 0;
    if (released()) return IoStatus::kCarrierLost;
    return channel_.WriteSome(bytes, written);
  }
  std::size_t Unsent() override { return channel_.Unsent(); }
  int poll_fd() const override { return channel_.fd(); }
  bool CarrierDetected() override { return !released() && !channel_.HungUp(); }

  void Release(bool hangup) override {
    if (!BeginRelease()) return;
    if (hangup && is_tty_) {
      // A modem line hangs up when DTR drops; other terminals ignore it.
      const int dtr = TIOCM_DTR;
      ::ioctl(channel_.fd(), TIOCMBIC, &dtr);
    }
    // The destructor passes hangup false, so there the DTR step is skipped and keep_line is true.
    mode_.Restore(/*keep_line=*/!hangup);
    channel_.RestoreFlags();
  }

  const char* kind_name() const override {
    return is_tty_ ? "terminal" : "handle";
  }

 private:
  FdChannel channel_;
  const bool is_tty_;
  TerminalMode mode_;
  EnterFold enter_;
};

}  // namespace

std::unique_ptr<Transport> MakeTtyTransport(int fd) {
  return std::make_unique<TtyTransport>(fd);
}

}  // namespace kit
