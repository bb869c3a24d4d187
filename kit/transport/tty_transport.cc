#include "kit/transport/tty_transport.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "kit/transport/channel_transport.h"
#include "kit/transport/terminal_mode.h"

namespace kit {
namespace {

class TtyTransport final : public ChannelTransport {
 public:
  explicit TtyTransport(int fd)
      : ChannelTransport(fd), is_tty_(::isatty(fd) == 1) {
    std::string ignored;  // a terminal that refuses raw mode still works
    if (is_tty_) (void)mode_.EnterRaw(fd, RawModeOptions{}, &ignored);
  }
  ~TtyTransport() override { Release(/*hangup=*/false); }

  bool CarrierDetected() override { return !released() && !in().HungUp(); }

  void Release(bool hangup) override {
    if (!BeginRelease()) return;
    if (hangup && is_tty_) {
      // A modem line hangs up when DTR drops; other terminals ignore it.
      const int dtr = TIOCM_DTR;
      ::ioctl(in().fd(), TIOCMBIC, &dtr);
    }
    mode_.Restore(/*keep_line=*/!hangup);
    in().RestoreFlags();
  }

  const char* kind_name() const override {
    return is_tty_ ? "terminal" : "handle";
  }

 private:
  const bool is_tty_;
  TerminalMode mode_;
};

}  // namespace

std::unique_ptr<Transport> MakeTtyTransport(int fd) {
  return std::make_unique<TtyTransport>(fd);
}

}  // namespace kit
