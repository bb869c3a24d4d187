// A serial port the door opens itself: raw 8N1 with modem control, so the
// caller's carrier (DCD) is watched and a hang-up drops DTR.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/transport/channel_transport.h"
#include "kit/transport/terminal_mode.h"
#include "kit/transport/transport.h"

namespace kit {
namespace {

class SerialTransport final : public ChannelTransport {
 public:
  // Takes ownership of `fd`, whose raw mode `mode` already holds.
  SerialTransport(int fd, std::unique_ptr<TerminalMode> mode)
      : ChannelTransport(fd), mode_(std::move(mode)) {}
  ~SerialTransport() override { Release(/*hangup=*/false); }

  bool CarrierDetected() override {
    if (released() || in().lost()) return false;
    int lines = 0;
    if (::ioctl(in().fd(), TIOCMGET, &lines) == 0) {
      return (lines & TIOCM_CD) != 0;
    }
    return !in().HungUp();  // a device without modem lines
  }

  void Release(bool hangup) override {
    if (!BeginRelease()) return;
    if (hangup) {
      const int dtr = TIOCM_DTR;
      ::ioctl(in().fd(), TIOCMBIC, &dtr);
    }
    mode_->Restore(/*keep_line=*/!hangup);
    ::close(in().fd());
  }

  const char* kind_name() const override { return "serial"; }

 private:
  std::unique_ptr<TerminalMode> mode_;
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
