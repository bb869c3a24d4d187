// A caller on a socket handed over by the BBS or a super-server: telnet as
// its TelnetRole says, with the filter in both directions.
#ifndef ZBX_KIT_TRANSPORT_SOCKET_TRANSPORT_H_
#define ZBX_KIT_TRANSPORT_SOCKET_TRANSPORT_H_

#include <memory>

#include "kit/transport/transport.h"

namespace kit {

// REQUIRES: `fd` is an open socket. Does not take ownership. With
// kNegotiate, sends the telnet greeting (character mode) at once, as far as
// the socket takes it; otherwise sends nothing of its own.
std::unique_ptr<Transport> MakeSocketTransport(int fd, TelnetRole role);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_SOCKET_TRANSPORT_H_
