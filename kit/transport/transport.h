// The caller's channel. Reads and writes never block; the kit waits in
// poll() on poll_fd(). Carrier loss is reported, never hidden in a loop.
#ifndef ZBX_KIT_TRANSPORT_TRANSPORT_H_
#define ZBX_KIT_TRANSPORT_TRANSPORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

enum class IoStatus { kOk, kWouldBlock, kCarrierLost };

class Transport {
 public:
  virtual ~Transport() = default;
  // Appends the bytes that arrived (after the telnet filter, where there is
  // one). kWouldBlock: nothing there now.
  virtual IoStatus Read(std::string* out) = 0;
  // Writes what it can of `bytes` (0xFF doubled for telnet) and sets
  // *written to the count of input bytes taken.
  virtual IoStatus Write(std::string_view bytes, std::size_t* written) = 0;
  // Bytes written that the operating system still holds on their way to
  // the caller, or more (never fewer); 0 when it cannot tell.
  virtual std::size_t Unsent() = 0;
  // Unsent(), and what the far end may not have taken yet, at least as
  // many: for TCP also what is not acknowledged, and the part of the
  // caller's receive window that is shut.
  // `in_bytes` false: the counts are buffer memory (a local socket), good
  // for a bound but not for measuring the line.
  struct Backlog {
    std::size_t unsent = 0;
    std::size_t undelivered = 0;
    bool in_bytes = true;
  };
  virtual Backlog AskBacklog() {
    const std::size_t unsent = Unsent();
    return {unsent, unsent, true};
  }
  // Wait for POLLIN here. A short Write: wait for POLLOUT on write_fd().
  virtual int poll_fd() const = 0;
  virtual int write_fd() const { return poll_fd(); }
  // Serial: DCD. Others: the peer has not gone.
  virtual bool CarrierDetected() = 0;
  // Ends the use of the channel: terminal settings and descriptor flags are
  // put back as they were found; `hangup` drops the line (DTR off, socket
  // shut down), otherwise the BBS can take the caller back. Safe to call
  // twice; the destructor releases without hanging up.
  virtual void Release(bool hangup) = 0;
  virtual const char* kind_name() const = 0;  // for messages: "socket", ...
};

// How a socket caller's telnet is handled.
enum class TelnetRole {
  // The door is the telnet end (inetd, systemd): it asks for character
  // mode at once, filters and answers, and doubles every 0xFF it sends.
  kNegotiate,
  // A BBS negotiated already, and the socket may not even be the caller's
  // connection: no requests; the caller's commands are still filtered and
  // answered, and 0xFF is doubled only once the peer has sent an IAC.
  kAnswerOnly,
  // Plain bytes both ways (the sysop said the socket is no telnet).
  kNone,
};

// The caller on an already-open descriptor (not taken over: never closed):
// a socket speaks telnet as `role` says; a terminal or serial device is put
// in raw mode; anything else is used raw. Null with *err "Handle 9 is not
// an open descriptor" when it is not open.
std::unique_ptr<Transport> OpenHandleTransport(
    int fd, std::string* err, TelnetRole role = TelnetRole::kNegotiate);
// A BBS's "stdio door": stdin/stdout, no telnet filter; a terminal on stdin
// is put in raw mode. Null with *err only if stdin or stdout is not open.
std::unique_ptr<Transport> OpenStdioTransport(std::string* err);
// The same on any two descriptors (tests, or a BBS that names them).
std::unique_ptr<Transport> OpenStdioTransportOn(int in_fd, int out_fd,
                                                std::string* err);
// /dev/ttyS<port>, raw 8N1 at `baud` (0, or a rate that is no line speed:
// leave the speed), with carrier from DCD. Null with *err "Unable to open
// serial port /dev/ttyS4: No such file or directory" on failure.
std::unique_ptr<Transport> OpenSerialTransport(int port, std::uint32_t baud,
                                               std::string* err);
// The same on a device path (a port configured by name).
std::unique_ptr<Transport> OpenSerialDevice(const std::string& path,
                                            std::uint32_t baud,
                                            std::string* err);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_TRANSPORT_H_
