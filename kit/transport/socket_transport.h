// A caller on a socket handed over by the BBS: telnet, with the filter in
// both directions.
#ifndef ZBX_KIT_TRANSPORT_SOCKET_TRANSPORT_H_
#define ZBX_KIT_TRANSPORT_SOCKET_TRANSPORT_H_

#include <memory>

#include "kit/transport/transport.h"

namespace kit {

// REQUIRES: `fd` is an open socket. Does not take ownership. Sends the
// telnet greeting (character mode) at once, as far as the socket takes it.
std::unique_ptr<Transport> MakeSocketTransport(int fd);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_SOCKET_TRANSPORT_H_
