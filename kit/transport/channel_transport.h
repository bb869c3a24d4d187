// What the serial, terminal and stdio transports share: plain descriptors
// with no telnet filter, Enter folded on the way in, and nothing read or
// written once released. Each keeps only its own opening, carrier and
// release.
#ifndef ZBX_KIT_TRANSPORT_CHANNEL_TRANSPORT_H_
#define ZBX_KIT_TRANSPORT_CHANNEL_TRANSPORT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kit/transport/enter_fold.h"
#include "kit/transport/fd_channel.h"
#include "kit/transport/release_guard.h"
#include "kit/transport/transport.h"

namespace kit {

class ChannelTransport : public Transport, protected ReleaseGuard {
 public:
  IoStatus Read(std::string* out) final {
    if (released()) return IoStatus::kCarrierLost;
    return ReadSomeFolded(in_, enter_, out);
  }
  IoStatus Write(std::string_view bytes, std::size_t* written) final {
    *written = 0;
    if (released()) return IoStatus::kCarrierLost;
    return out().WriteSome(bytes, written);
  }
  std::size_t Unsent() final { return out().Unsent(); }
  // A local socket on stdout counts buffer memory, not bytes.
  Backlog AskBacklog() final {
    const std::size_t unsent = Unsent();
    return {unsent, unsent, out().unsent_in_bytes()};
  }
  int poll_fd() const final { return in_.fd(); }
  int write_fd() const final { return out_ ? out_->fd() : in_.fd(); }

 protected:
  // One descriptor both ways: a terminal or a serial port. Ownership and
  // flags as FdChannel says.
  explicit ChannelTransport(int fd) : in_(fd, /*is_socket=*/false) {}
  // Reads from `in_fd` and writes to `out_fd` (stdin and stdout).
  ChannelTransport(int in_fd, bool in_is_socket, int out_fd,
                   bool out_is_socket)
      : in_(in_fd, in_is_socket) {
    out_.emplace(out_fd, out_is_socket);
  }

  FdChannel& in() { return in_; }
  FdChannel& out() { return out_ ? *out_ : in_; }

 private:
  FdChannel in_;
  std::optional<FdChannel> out_;  // none: in_ both ways
  EnterFold enter_;
};

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_CHANNEL_TRANSPORT_H_
