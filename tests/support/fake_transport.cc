/*
 * Plays the caller's link: written bytes are kept and counted as held, and asking how much is
 * unsent is what drains them. Input comes through a real socket pair instead.
 */
#include "tests/support/fake_transport.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace test_support {

FakeTransport::FakeTransport(std::size_t carry_per_ask,
                             std::size_t report_factor)
    : carry_per_ask_(carry_per_ask), report_factor_(report_factor) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
    kit_end_ = fds[0];
    caller_end_ = fds[1];
    ::fcntl(kit_end_, F_SETFL, O_NONBLOCK);
  }
}

FakeTransport::~FakeTransport() {
  ::close(kit_end_);
  ::close(caller_end_);
}

kit::IoStatus FakeTransport::Read(std::string* out) {
  ++calls_;
  char buf[256];
  const ssize_t n = ::read(kit_end_, buf, sizeof buf);
  // No input, a closed far end and an error all count as would-block.
  if (n <= 0) return kit::IoStatus::kWouldBlock;
  out->append(buf, static_cast<std::size_t>(n));
  return kit::IoStatus::kOk;
}

kit::IoStatus FakeTransport::Write(std::string_view bytes,
                                   std::size_t* written) {
  ++calls_;
  written_.append(bytes);
  held_ += bytes.size();
  most_held_ = std::max(most_held_, held_);
  *written = bytes.size();
  return kit::IoStatus::kOk;
}

// Reports what was held before this ask's carry is taken off. With 100 held, carry 30 and factor
// 2, it returns 200 and leaves 70.
std::size_t FakeTransport::Unsent() {
  ++calls_;
  const std::size_t reported = held_ * report_factor_;
  held_ -= std::min(held_, carry_per_ask_);
  return reported;
}

bool FakeTransport::CarrierDetected() {
  ++calls_;
  return true;
}

}  // namespace test_support
