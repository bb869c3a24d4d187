// A clean kit for one test: od_control, the kit's state and the session as
// a fresh start-up leaves them, the caller at the far end of a socket pair
// and a FakeClock as the kit's clock, so limits measured in minutes run in
// microseconds. What the test changed is put back afterwards.
#ifndef ZBX_TESTS_KIT_SESSION_SESSION_FIXTURE_H_
#define ZBX_TESTS_KIT_SESSION_SESSION_FIXTURE_H_

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "kit/session/kit_state.h"
#include "kit/session/session.h"
#include "od_kit.h"
#include "od_platform.h"
#include "tests/support/fake_clock.h"

namespace test_support {

class KitSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_control_ = od_control;
    od_control = OdControl{};
    od_control.od_logfile_disable = 1;  // an ending writes no log here
    od_control.user_ansi = 1;
    od_control.user_timelimit = 60;
    od_control.od_inactivity = 0;
    kit::ODState() = kit::KitState{};
    kit::ODState().clock = &clock_;
    kit::ODState().started = true;
    ResetSession();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller_ = fds[1];
    std::string err;
    kit::ODSession().transport = kit::OpenHandleTransport(fds[0], &err);
    ASSERT_TRUE(kit::ODSession().transport) << err;
  }

  void TearDown() override {
    ResetSession();
    kit::ODState() = kit::KitState{};
    od_control = saved_control_;
    if (caller_ >= 0) ::close(caller_);
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(caller_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  // What the caller received so far, once the kit wrote what it holds.
  std::string ReadCaller() {
    kit::ODFlushOutput();
    std::string got;
    pollfd fd{caller_, POLLIN, 0};
    while (::poll(&fd, 1, 0) > 0) {
      char buf[4096];
      const ssize_t n = ::read(caller_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  FakeClock clock_;
  int caller_ = -1;

 private:
  // The session as od_init starts from it.
  static void ResetSession() { kit::ODSession() = kit::Session(); }

  OdControl saved_control_{};
};

}  // namespace test_support

#endif  // ZBX_TESTS_KIT_SESSION_SESSION_FIXTURE_H_
