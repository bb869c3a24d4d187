// What a BBS puts between the door and the caller, as pure byte maps for the
// end-to-end tests: the door's output on its way to the caller, and what a
// telnet client shows of a telnet stream.
#ifndef ZBX_TESTS_SUPPORT_BBS_LINKS_H_
#define ZBX_TESTS_SUPPORT_BBS_LINKS_H_

#include <string>
#include <string_view>

namespace test_support {

// Every LF as CR LF, as ENiGMA½ sends a door's output (and a tty with
// output processing does).
std::string LfToCrLf(std::string_view bytes);

// Bytes 128-255 decoded as CP437 and sent as UTF-8, the way ENiGMA½ and
// Synchronet serve a UTF-8 caller; control codes and ASCII pass as they
// are, so escape sequences still work. 0xFF is the no-break space.
std::string Cp437ToUtf8(std::string_view bytes);

// What a telnet client shows of a telnet stream: commands, negotiation and
// subnegotiation taken out, IAC IAC as one 0xFF. Any split of the stream
// into calls gives the same result only for whole streams: this is for a
// stream as collected so far.
std::string TelnetClientView(std::string_view bytes);

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_BBS_LINKS_H_
