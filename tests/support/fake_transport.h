// A caller's channel for tests: counts every call the kit makes on it (each
// would be a system call on a real descriptor), holds what was written as
// an operating system would until the link carries it, and waits on a real
// socket the test holds the other end of, so poll() has something to
// sleep on and the test can type.
#ifndef ZBX_TESTS_SUPPORT_FAKE_TRANSPORT_H_
#define ZBX_TESTS_SUPPORT_FAKE_TRANSPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/transport/transport.h"

namespace test_support {

class FakeTransport final : public kit::Transport {
 public:
  // `carry_per_ask`: bytes the link takes each time the kit asks how much
  // is unsent; `report_factor`: the count reported is that many times
  // what is held (a local socket reports buffer memory).
  explicit FakeTransport(std::size_t carry_per_ask = SIZE_MAX,
                         std::size_t report_factor = 1);
  ~FakeTransport() override;

  kit::IoStatus Read(std::string* out) override;
  kit::IoStatus Write(std::string_view bytes, std::size_t* written) override;
  std::size_t Unsent() override;
  Backlog AskBacklog() override {
    const std::size_t unsent = Unsent();
    return {unsent, unsent, report_factor_ == 1};
  }
  int poll_fd() const override { return kit_end_; }
  bool CarrierDetected() override;
  void Release(bool) override {}
  const char* kind_name() const override { return "fake"; }

  int calls() const { return calls_; }
  // Bytes written, in order, and the most the "operating system" held
  // right after a write.
  const std::string& written() const { return written_; }
  std::size_t most_held() const { return most_held_; }
  // The test's end: what is written here the kit reads as keys.
  int caller_end() const { return caller_end_; }

 private:
  const std::size_t carry_per_ask_;
  const std::size_t report_factor_;
  int kit_end_ = -1;
  int caller_end_ = -1;
  int calls_ = 0;
  std::size_t held_ = 0;
  std::size_t most_held_ = 0;
  std::string written_;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_FAKE_TRANSPORT_H_
