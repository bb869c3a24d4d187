// Raw mode for a terminal or serial device, undone on request. The settings
// found are kept so the BBS or the shell gets its terminal back as it was.
#ifndef ZBX_KIT_TRANSPORT_TERMINAL_MODE_H_
#define ZBX_KIT_TRANSPORT_TERMINAL_MODE_H_

#include <termios.h>

#include <cstdint>
#include <string>

namespace kit {

struct RawModeOptions {
  // Serial line: 8N1 with the receiver on and modem control (CLOCAL off, so
  // carrier loss hangs the line up), dropping DTR on the last close.
  bool serial_line = false;
  std::uint32_t baud = 0;  // 0, or a speed termios has not: leave the speed
};

class TerminalMode final {
 public:
  TerminalMode() = default;
  ~TerminalMode() = default;
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Puts terminal `fd` in raw mode: no echo, no line editing, no signals
  // from keys, no output processing, reads of whatever has arrived. False
  // with *err when `fd` is no terminal or the settings are refused.
  [[nodiscard]] bool EnterRaw(int fd, const RawModeOptions& options,
                              std::string* err);
  // Puts the settings found back. `keep_line`: a serial line stays up after
  // the last close (the BBS takes the caller back). Safe to call twice.
  void Restore(bool keep_line);
  bool active() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool serial_ = false;
  termios saved_{};
};

// The termios speed for `baud`, or B0 when termios has none.
speed_t SpeedOfBaud(std::uint32_t baud);

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_TERMINAL_MODE_H_
