// Non-blocking reads and writes on one descriptor, with the rules every
// transport shares: EINTR is retried, short writes are reported, and end of
// file, hang-up and link errors are carrier loss.
#ifndef ZBX_KIT_TRANSPORT_FD_CHANNEL_H_
#define ZBX_KIT_TRANSPORT_FD_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/transport/enter_fold.h"
#include "kit/transport/transport.h"

namespace kit {

// A failed read or write on the caller's link: what od_platform::ClassifyErrno
// calls kBusy (EAGAIN) and an interrupted call are kWouldBlock; anything
// else (EPIPE, EIO, ECONNRESET, ...) means the caller can no longer be
// reached.
IoStatus StatusFromErrno(int err);

// Most bytes one ReadSome() takes, so a flood is handed over in pieces.
inline constexpr std::size_t kMaxReadPerCall = 64 * 1024;

class FdChannel final {
 public:
  // Does not take ownership of `fd`. Sets O_NONBLOCK; RestoreFlags() puts
  // the descriptor's flags back (they are shared with whoever handed it
  // over, such as the BBS or the shell).
  FdChannel(int fd, bool is_socket);
  FdChannel(const FdChannel&) = delete;
  FdChannel& operator=(const FdChannel&) = delete;

  int fd() const { return fd_; }
  bool lost() const { return lost_; }

  // Appends what is there now (at most kMaxReadPerCall). kOk: bytes came;
  // kWouldBlock: none; kCarrierLost: end of file or an error (bytes read
  // before it are still appended). Carrier loss is sticky.
  IoStatus ReadSome(std::string* out);
  // Writes until done or the descriptor is full; *written = bytes taken.
  // kOk: all of them; kWouldBlock: some left.
  IoStatus WriteSome(std::string_view bytes, std::size_t* written);
  // What the descriptor still holds unsent of what was written: TIOCOUTQ
  // for a terminal, SIOCOUTQNSD for TCP, SIOCOUTQ for another socket
  // (buffer memory for a local one, so at least the bytes), FIONREAD for a
  // pipe; 0 for anything else.
  std::size_t Unsent() const;
  // False where Unsent() counts buffer memory (a local socket): how fast
  // it drains then says nothing of the line.
  bool unsent_in_bytes() const { return unsent_in_bytes_; }
  // For a TCP socket: what the far end may not have taken yet, SIOCOUTQ
  // (unsent and unacknowledged) and the part of the widest receive window
  // seen that the caller's side now holds shut. 0 for anything else.
  std::size_t Undelivered();
  // True once the channel has failed, or poll() shows POLLHUP/POLLERR now.
  // Never waits and never reads.
  bool HungUp();
  void RestoreFlags();

 private:
  const int fd_;
  const bool is_socket_;
  bool is_pipe_ = false;
  int saved_flags_ = -1;
  bool lost_ = false;
  bool unsent_in_bytes_ = true;
  std::uint32_t widest_window_ = 0;  // the caller's receive window, widest
};

// ReadSome for a link that sends Enter as CR LF or CR NUL: the pair comes
// through as one CR, and a read that brought only the LF is kWouldBlock.
IoStatus ReadSomeFolded(FdChannel& channel, EnterFold& fold, std::string* out);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_FD_CHANNEL_H_
