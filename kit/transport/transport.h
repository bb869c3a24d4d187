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
  virtual int poll_fd() const = 0;
  // Serial: DCD. Others: the peer has not gone.
  virtual bool CarrierDetected() = 0;
  // Ends the use of the channel; drops the line when `hangup`.
  virtual void Release(bool hangup) = 0;
  virtual const char* kind_name() const = 0;  // for messages: "socket", ...
};

// The caller on an already-open descriptor: a socket speaks telnet, a
// terminal or serial device is raw. Null with *err set when `fd` is not an
// open descriptor.
std::unique_ptr<Transport> OpenHandleTransport(int fd, std::string* err);
// A BBS's "stdio door": stdin/stdout, no telnet filter.
std::unique_ptr<Transport> OpenStdioTransport(std::string* err);
// /dev/ttyS<port>, raw 8N1 at `baud` (0: leave the speed).
std::unique_ptr<Transport> OpenSerialTransport(int port, std::uint32_t baud,
                                               std::string* err);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_TRANSPORT_H_
