/*
 * Prints a cell as character and attribute, {'A' 0x07}, with the character in hex, {0xB0 0x07},
 * outside printable ASCII.
 */
#include "tests/support/screen_asserts.h"

#include <cstdio>

namespace kit {

std::ostream& operator<<(std::ostream& os, const Cell& cell) {
  char buf[32];
  if (cell.ch >= 0x20 && cell.ch < 0x7F) {
    std::snprintf(buf, sizeof buf, "{'%c' 0x%02X}", cell.ch, cell.attr);
  } else {
    std::snprintf(buf, sizeof buf, "{0x%02X 0x%02X}", cell.ch, cell.attr);
  }
  return os << buf;
}

}  // namespace kit
