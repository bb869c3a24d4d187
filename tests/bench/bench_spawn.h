// Starting a program as a BBS starts a door, for the benches: its end of
// the caller's socket on descriptor 3, the standard descriptors on
// /dev/null, no terminal (so no console).
#ifndef ZBX_TESTS_BENCH_BENCH_SPAWN_H_
#define ZBX_TESTS_BENCH_BENCH_SPAWN_H_

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

// A connected loopback pair; the caller's end gets a small receive buffer
// before the connection is made, so the window stays small.
inline bool TcpPair(int* door_fd, int* caller_fd) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return false;
  }
  *caller_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 2048;
  ::setsockopt(*caller_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  if (::connect(*caller_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) !=
      0) {
    return false;
  }
  *door_fd = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  const int on = 1;
  ::setsockopt(*caller_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return *door_fd >= 0;
}

// Forks and runs `args` (args[0] the program) with `door_fd` as descriptor
// 3, in `dir` unless it is empty, and closes the parent's `door_fd`. The
// child's pid (-1 when fork failed); *forked_at, when given, is the moment
// just before the fork.
inline pid_t SpawnOnHandle3(
    int door_fd, const std::vector<std::string>& args,
    const std::string& dir = "",
    std::chrono::steady_clock::time_point* forked_at = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (forked_at != nullptr) *forked_at = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(door_fd, 3);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    ::setsid();
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) _exit(126);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(door_fd);
  return pid;
}

}  // namespace test_support

#endif  // ZBX_TESTS_BENCH_BENCH_SPAWN_H_
