#include "kit/transport/fd_channel.h"

#include <fcntl.h>
#include <linux/tcp.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "od_status.h"

namespace kit {

IoStatus StatusFromErrno(int err) {
  if (err == EINTR ||
      od_platform::ClassifyErrno(err) == od_platform::StatusCode::kBusy) {
    return IoStatus::kWouldBlock;
  }
  return IoStatus::kCarrierLost;
}

FdChannel::FdChannel(int fd, bool is_socket) : fd_(fd), is_socket_(is_socket) {
  struct stat st;
  const bool known = ::fstat(fd_, &st) == 0;
  is_pipe_ = known && S_ISFIFO(st.st_mode);
  if (known && S_ISSOCK(st.st_mode)) {
    // A local socket reports buffer memory, not bytes.
    int domain = 0;
    socklen_t length = sizeof domain;
    unsent_in_bytes_ =
        ::getsockopt(fd_, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 &&
        (domain == AF_INET || domain == AF_INET6);
  }
  saved_flags_ = ::fcntl(fd_, F_GETFL);
  if (saved_flags_ >= 0 && !(saved_flags_ & O_NONBLOCK)) {
    ::fcntl(fd_, F_SETFL, saved_flags_ | O_NONBLOCK);
  }
}

void FdChannel::RestoreFlags() {
  if (saved_flags_ >= 0) ::fcntl(fd_, F_SETFL, saved_flags_);
  saved_flags_ = -1;
}

IoStatus FdChannel::ReadSome(std::string* out) {
  if (lost_) return IoStatus::kCarrierLost;
  char buf[4096];
  std::size_t total = 0;
  while (total < kMaxReadPerCall) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      out->append(buf, static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && StatusFromErrno(errno) == IoStatus::kWouldBlock) break;
    lost_ = true;  // end of file, or the link failed
    return IoStatus::kCarrierLost;
  }
  return total > 0 ? IoStatus::kOk : IoStatus::kWouldBlock;
}

IoStatus FdChannel::WriteSome(std::string_view bytes, std::size_t* written) {
  *written = 0;
  if (lost_) return IoStatus::kCarrierLost;
  while (*written < bytes.size()) {
    const char* from = bytes.data() + *written;
    const std::size_t left = bytes.size() - *written;
    // MSG_NOSIGNAL: a hung-up socket is an error here, never SIGPIPE.
    const ssize_t n = is_socket_ ? ::send(fd_, from, left, MSG_NOSIGNAL)
                                 : ::write(fd_, from, left);
    if (n > 0) {
      *written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && StatusFromErrno(errno) == IoStatus::kWouldBlock) {
      return IoStatus::kWouldBlock;
    }
    lost_ = true;
    return IoStatus::kCarrierLost;
  }
  return IoStatus::kOk;
}

std::size_t FdChannel::Unsent() const {
  if (lost_) return 0;
  int unsent = 0;
  // A TCP socket: what is not sent yet. Bytes sent and not yet acknowledged
  // are on their way already; counting them would throttle a long path to
  // a window per round trip. Other sockets only have SIOCOUTQ (TIOCOUTQ's
  // request number); a pipe counts what it holds from either end.
  const bool counted =
      (is_socket_ && ::ioctl(fd_, SIOCOUTQNSD, &unsent) == 0) ||
      ::ioctl(fd_, is_pipe_ ? FIONREAD : TIOCOUTQ, &unsent) == 0;
  return counted && unsent > 0 ? static_cast<std::size_t>(unsent) : 0;
}

std::size_t FdChannel::Undelivered() {
  if (lost_ || !is_socket_) return 0;
  int bytes = 0;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::ioctl(fd_, SIOCOUTQ, &bytes) != 0 || bytes < 0 ||
      ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) {
    return 0;
  }
  // A window narrower than it was holds what the caller has not read, or
  // has read without saying so yet: an upper bound.
  widest_window_ = std::max(widest_window_, info.tcpi_snd_wnd);
  return static_cast<std::size_t>(bytes) +
         (widest_window_ - info.tcpi_snd_wnd);
}

bool FdChannel::HungUp() {
  if (lost_) return true;
  pollfd p = {fd_, 0, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    return true;
  }
  return false;
}

IoStatus ReadSomeFolded(FdChannel& channel, EnterFold& fold, std::string* out) {
  const std::size_t before = out->size();
  const IoStatus status = channel.ReadSome(out);
  fold.Apply(out, before);
  if (status == IoStatus::kOk && out->size() == before) {
    return IoStatus::kWouldBlock;  // only the LF of a CR LF came
  }
  return status;
}

}  // namespace kit
