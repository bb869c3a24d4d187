#include "kit/transport/socket_transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

#include "kit/transport/enter_fold.h"
#include "kit/transport/fd_channel.h"
#include "kit/transport/release_guard.h"
#include "kit/transport/telnet_filter.h"

namespace kit {
namespace {

constexpr std::size_t kMaxWritePerCall = std::size_t{64} * 1024;
// Telnet bytes owed to the peer that it has not taken. The filter's limits
// keep what it can owe under 2 KB; more means the peer reads nothing.
constexpr std::size_t kMaxOwed = 4096;

class SocketTransport final : public Transport, private ReleaseGuard {
 public:
  SocketTransport(int fd, TelnetRole role)
      : channel_(fd, /*is_socket=*/true), role_(role) {
    // Keys echo one by one: small packets must not wait (Nagle). Fails
    // harmlessly on a local socket.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (role_ == TelnetRole::kNegotiate) {
      owed_ = filter_.Greeting();
      FlushOwed();
    }
  }
  ~SocketTransport() override { Release(/*hangup=*/false); }

  IoStatus Read(std::string* out) override {
    if (released() || gone_) return IoStatus::kCarrierLost;
    std::string raw;
    const IoStatus status = channel_.ReadSome(&raw);
    const std::size_t before = out->size();
    if (role_ == TelnetRole::kNone) {
      out->append(raw);
      enter_.Apply(out, before);
      if (status == IoStatus::kCarrierLost) return status;
      return out->size() > before ? IoStatus::kOk : IoStatus::kWouldBlock;
    }
    std::string reply;
    filter_.Receive(raw, out, &reply);
    owed_ += reply;
    FlushOwed();
    // A peer that floods negotiation, or does not read what it is owed, is
    // no caller: it goes as a hung-up one does.
    if (filter_.flooded() || owed_.size() > kMaxOwed) gone_ = true;
    if (status == IoStatus::kCarrierLost || gone_)
      return IoStatus::kCarrierLost;
    return out->size() > before ? IoStatus::kOk : IoStatus::kWouldBlock;
  }

  IoStatus Write(std::string_view bytes, std::size_t* written) override {
    *written = 0;
    if (released() || gone_) return IoStatus::kCarrierLost;
    if (const IoStatus s = FlushOwed(); s != IoStatus::kOk) return s;
    // More than a socket buffer never goes in one call: escape only that.
    const std::string_view chunk = bytes.substr(0, kMaxWritePerCall);
    std::string escaped;
    if (Escaping()) {
      TelnetFilter::Escape(chunk, &escaped);
    } else {
      escaped = chunk;
    }
    std::size_t sent = 0;
    const IoStatus status = channel_.WriteSome(escaped, &sent);
    *written = InputBytesSent(chunk, sent);
    if (status == IoStatus::kCarrierLost) return status;
    return *written == bytes.size() ? IoStatus::kOk : IoStatus::kWouldBlock;
  }

  std::size_t Unsent() override { return channel_.Unsent() + owed_.size(); }
  Backlog AskBacklog() override {
    const std::size_t unsent = Unsent();
    return {unsent, std::max(unsent, channel_.Undelivered() + owed_.size()),
            channel_.unsent_in_bytes()};
  }
  int poll_fd() const override { return channel_.fd(); }
  bool CarrierDetected() override {
    return !released() && !gone_ && !channel_.HungUp();
  }

  void Release(bool hangup) override {
    if (!BeginRelease()) return;
    if (hangup) ::shutdown(channel_.fd(), SHUT_RDWR);
    channel_.RestoreFlags();
  }

  const char* kind_name() const override { return "socket"; }

 private:
  // Bytes of the telnet stream owed to the peer go before any new output.
  IoStatus FlushOwed() {
    if (owed_.empty()) return IoStatus::kOk;
    std::size_t sent = 0;
    const IoStatus status = channel_.WriteSome(owed_, &sent);
    owed_.erase(0, sent);
    return status;
  }

  // A peer that has sent no IAC may be no telnet client at all (a BBS's
  // passthru shows our bytes as text): a doubled 0xFF would show twice.
  bool Escaping() const {
    return role_ == TelnetRole::kNegotiate ||
           (role_ == TelnetRole::kAnswerOnly && filter_.peer_spoke_telnet());
  }

  // How many input bytes `sent` escaped bytes carried. A doubled 0xFF cut
  // in half counts as taken; its second half is owed.
  std::size_t InputBytesSent(std::string_view bytes, std::size_t sent) {
    std::size_t pos = 0;
    std::size_t taken = 0;
    for (; taken < bytes.size() && pos < sent; ++taken) {
      const bool doubled =
          Escaping() && static_cast<unsigned char>(bytes[taken]) == telnet::kIac;
      pos += doubled ? 2 : 1;
      if (pos > sent) owed_.push_back(static_cast<char>(telnet::kIac));
    }
    return taken;
  }

  FdChannel channel_;
  const TelnetRole role_;
  TelnetFilter filter_;
  EnterFold enter_;  // kNone only: the filter folds Enter otherwise
  std::string owed_;
  bool gone_ = false;  // flooded or not reading: counts as hung up
};

}  // namespace

std::unique_ptr<Transport> MakeSocketTransport(int fd, TelnetRole role) {
  return std::make_unique<SocketTransport>(fd, role);
}

}  // namespace kit
