// A "stdio door": the BBS (often over SSH) connects the caller to stdin and
// stdout and does the telnet side itself, so no filter runs here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/transport/channel_transport.h"
#include "kit/transport/terminal_mode.h"
#include "kit/transport/transport.h"

namespace kit {
namespace {

bool IsSocket(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

class StdioTransport final : public ChannelTransport {
 public:
  StdioTransport(int in_fd, int out_fd)
      : ChannelTransport(in_fd, IsSocket(in_fd), out_fd, IsSocket(out_fd)) {
    std::string ignored;  // a terminal that refuses raw mode still works
    if (::isatty(in_fd) == 1) {
      (void)mode_.EnterRaw(in_fd, RawModeOptions{}, &ignored);
    }
  }
  ~StdioTransport() override { Release(/*hangup=*/false); }

  bool CarrierDetected() override {
    return !released() && !in().HungUp() && !out().HungUp();
  }

  void Release(bool /*hangup: the BBS owns the line*/) override {
    if (!BeginRelease()) return;
    mode_.Restore(/*keep_line=*/true);
    // Reverse order: when both share one open file, the flags found first
    // are the ones that stay.
    out().RestoreFlags();
    in().RestoreFlags();
  }

  const char* kind_name() const override { return "stdio"; }

 private:
  TerminalMode mode_;
};

bool IsOpen(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

}  // namespace

std::unique_ptr<Transport> OpenStdioTransportOn(int in_fd, int out_fd,
                                                std::string* err) {
  for (int fd : {in_fd, out_fd}) {
    if (!IsOpen(fd)) {
      *err = (fd == in_fd ? "Standard input" : "Standard output") +
             std::string(" is not open");
      return nullptr;
    }
  }
  return std::make_unique<StdioTransport>(in_fd, out_fd);
}

std::unique_ptr<Transport> OpenStdioTransport(std::string* err) {
  return OpenStdioTransportOn(STDIN_FILENO, STDOUT_FILENO, err);
}

}  // namespace kit
