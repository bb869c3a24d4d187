// What the descriptors and devices a BBS hands over are, looked at without
// reading, writing or changing them: for the start-up plan.
#ifndef ZBX_KIT_SESSION_HANDOFF_FACTS_H_
#define ZBX_KIT_SESSION_HANDOFF_FACTS_H_

#include <string>

namespace kit {

struct DescriptorFacts {
  bool open = false;
  bool socket = false;
  bool terminal = false;
  bool controlling_terminal = false;  // the door's own /dev/tty
  std::string what;  // "a socket", "a pipe", "the controlling terminal", ...
};

DescriptorFacts DescribeDescriptor(int fd);

// Whether `device` (a path) is the door's controlling terminal.
bool IsControllingTerminalDevice(const std::string& device);

// Whether the door has a terminal of its own (/dev/tty opens).
bool DoorHasTerminal();

// Why that terminal cannot be the console (its TERM or its size); empty
// when it can, or when there is none.
std::string DoorTerminalUnfit();

}  // namespace kit

#endif  // ZBX_KIT_SESSION_HANDOFF_FACTS_H_
