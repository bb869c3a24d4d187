// A "stdio door": the BBS (often over SSH) connects the caller to stdin and
// stdout and does the telnet side itself, so no filter runs here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/transport/enter_fold.h"
#include "kit/transport/fd_channel.h"
#include "kit/transport/release_guard.h"
#include "kit/transport/terminal_mode.h"
#include "kit/transport/transport.h"

namespace kit {
namespace {

bool IsSocket(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

class StdioTransport final : public Transport, private ReleaseGuard {
 public:
  StdioTransport(int in_fd, int out_fd)
      : in_(in_fd, IsSocket(in_fd)), out_(out_fd, IsSocket(out_fd)) {
    std::string ignored;  // a terminal that refuses raw mode still works
    if (::isatty(in_fd) == 1) {
      (void)mode_.EnterRaw(in_fd, RawModeOptions{}, &ignored);
    }
  }
  ~StdioTransport() override { Release(/*hangup=*/false); }

  IoStatus Read(std::string* out) override {
    if (released()) return IoStatus::kCarrierLost;
    return ReadSomeFolded(in_, enter_, out);
  }
  IoStatus Write(std::string_view bytes, std::size_t* written) override {
    *written = 0;
    if (released()) return IoStatus::kCarrierLost;
    return out_.WriteSome(bytes, written);
  }
  std::size_t Unsent() override { return out_.Unsent(); }
  Backlog AskBacklog() override {
    const std::size_t unsent = Unsent();
    return {unsent, unsent, out_.unsent_in_bytes()};
  }
  int poll_fd() const override { return in_.fd(); }
  int write_fd() const override { return out_.fd(); }
  bool CarrierDetected() override {
    return !released() && !in_.HungUp() && !out_.HungUp();
  }

  void Release(bool /*hangup: the BBS owns the line*/) override {
    if (!BeginRelease()) return;
    mode_.Restore(/*keep_line=*/true);
    // Reverse order: when both share one open file, the flags found first
    // are the ones that stay.
    out_.RestoreFlags();
    in_.RestoreFlags();
  }

  const char* kind_name() const override { return "stdio"; }

 private:
  FdChannel in_;
  FdChannel out_;
  TerminalMode mode_;
  EnterFold enter_;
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
