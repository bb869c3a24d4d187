// A serial port the door opens itself: raw 8N1 with modem control, so the
// caller's carrier (DCD) is watched and a hang-up drops DTR.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/transport/enter_fold.h"
#include "kit/transport/fd_channel.h"
#include "kit/transport/release_guard.h"
#include "kit/transport/terminal_mode.h"
#include "kit/transport/transport.h"

namespace kit {
namespace {

class SerialTransport final : public Transport, private ReleaseGuard {
 public:
  // Takes ownership of `fd`, whose raw mode `mode` already holds.
  SerialTransport(int fd, std::unique_ptr<TerminalMode> mode)
      : channel_(fd, /*is_socket=*/false), mode_(std::move(mode)) {}
  ~SerialTransport() override { Release(/*hangup=*/false); }

  IoStatus Read(std::string* out) override {
    if (released()) return IoStatus::kCarrierLost;
    return ReadSomeFolded(channel_, enter_, out);
  }
  IoStatus Write(std::string_view bytes, std::size_t* written) override {
    *written = 0;
    if (released()) return IoStatus::kCarrierLost;
    return channel_.WriteSome(bytes, written);
  }
  std::size_t Unsent() override { return channel_.Unsent(); }
  int poll_fd() const override { return channel_.fd(); }

  bool CarrierDetected() override {
    if (released() || channel_.lost()) return false;
    int lines = 0;
    if (::ioctl(channel_.fd(), TIOCMGET, &lines) == 0) {
      return (lines & TIOCM_CD) != 0;
    }
    return !channel_.HungUp();  // a device without modem lines
  }

  void Release(bool hangup) override {
    if (!BeginRelease()) return;
    if (hangup) {
      const int dtr = TIOCM_DTR;
      ::ioctl(channel_.fd(), TIOCMBIC, &dtr);
    }
    mode_->Restore(/*keep_line=*/!hangup);
    ::close(channel_.fd());
  }

  const char* kind_name() const override { return "serial"; }

 private:
  FdChannel channel_;
  std::unique_ptr<TerminalMode> mode_;
  EnterFold enter_;
};

}  // namespace

std::unique_ptr<Transport> OpenSerialDevice(const std::string& path,
                                            std::uint32_t baud,
                                            std::string* err) {
  // O_NONBLOCK: the open must not wait for carrier.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = "Unable to open serial port " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto mode = std::make_unique<TerminalMode>();
  std::string why;
  if (!mode->EnterRaw(fd, RawModeOptions{/*serial_line=*/true, baud}, &why)) {
    ::close(fd);
    *err = "Unable to open serial port " + path + ": " + why;
    return nullptr;
  }
  return std::make_unique<SerialTransport>(fd, std::move(mode));
}

std::unique_ptr<Transport> OpenSerialTransport(int port, std::uint32_t baud,
                                               std::string* err) {
  return OpenSerialDevice("/dev/ttyS" + std::to_string(port), baud, err);
}

}  // namespace kit
