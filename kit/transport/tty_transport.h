// A caller on a terminal or serial device handed over by the BBS (or any
// other non-socket descriptor): raw bytes, no filter.
#ifndef ZBX_KIT_TRANSPORT_TTY_TRANSPORT_H_
#define ZBX_KIT_TRANSPORT_TTY_TRANSPORT_H_

#include <memory>

#include "kit/transport/transport.h"

namespace kit {

// REQUIRES: `fd` is open. Does not take ownership. A terminal is put in raw
// mode until Release; a pipe or file is used as it is.
std::unique_ptr<Transport> MakeTtyTransport(int fd);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_TTY_TRANSPORT_H_
