// The sysop's local console: the door's own terminal, drawn with ncurses.
// It mirrors the caller's screen (rows 1-23 of the model while the status
// line shows on rows 24-25), reads the sysop's keys, and draws the kit's own
// local things (status line, local name prompt) straight onto the terminal.
#ifndef ZBX_KIT_CONSOLE_CONSOLE_H_
#define ZBX_KIT_CONSOLE_CONSOLE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/screen/screen_model.h"

namespace kit {

// What the sysop asked for with a console key.
enum class SysopAction {
  kNone,
  kHangUp,     // exit reason 2
  kLockOut,    // exit reason 2, security 0
  kDropToBbs,  // exit reason 5
  kMoreTime,
  kLessTime,
  kChat,
  kShell,
  kKeyHelp,  // show the key list on the status line
  kToggleStatus,
};

struct ConsoleKey {
  enum class Kind { kChar, kExtended, kSysop } kind = Kind::kChar;
  std::uint8_t code = 0;  // character or PC scan code
  SysopAction action = SysopAction::kNone;
};

// Two rows of 80 cells.
using StatusRows = std::array<std::array<Cell, kScreenCols>, 2>;

class Console {
 public:
  virtual ~Console() = default;
  // Draws what changed since the last call, in one flush, and puts the
  // terminal's cursor at the model's (kept above the status rows while they
  // show). Draws nothing while the terminal is smaller than 80x25: a one-line
  // notice stands there until it grows again.
  virtual void Render(const ScreenModel& model) = 0;
  // Rows 24-25 from the next Render on; `visible` false gives all 25 rows to
  // the caller's screen.
  virtual void SetStatus(const StatusRows& rows, bool visible) = 0;
  // The descriptor to poll() for keys; -1 once the terminal has hung up (or
  // while suspended, or after Close), so a wait never spins on it.
  virtual int poll_fd() const = 0;
  // Non-blocking (a lone ESC waits out the 25 ms escape delay that tells it
  // from Alt+key): false when no key is waiting. Characters and control keys
  // are kChar (Backspace is 8, Enter 13; typed Unicode becomes its CP437
  // byte, or is dropped); cursor, editing and F1-F10 keys are kExtended with
  // the PC scan code; the sysop keys of SysopKeyBindings() are kSysop. A
  // change of the terminal's size is taken in here: call it often.
  virtual bool ReadKey(ConsoleKey* key) = 0;
  // Hands the terminal back (for the sysop's shell) and takes it again,
  // redrawing everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The local name prompt: a framed window over the screen, restored after.
  // Blocks in poll() until Enter (or until the terminal hangs up, or a
  // signal arrives and `give_up` says so, which accept the field as it
  // stands). `title` is centred in the top border. Afterwards the
  // terminal's cursor is at row 1, column 1.
  virtual std::string NamePrompt(
      const std::string& title, const std::string& default_name,
      const std::function<bool()>& give_up = nullptr) = 0;
  // Clears the terminal and gives it back for good, in the modes it had.
  // Later calls do nothing.
  virtual void Close() = 0;
};

// Opens the door's own terminal (/dev/tty, never stdin/stdout, which may be
// the caller's channel) as the console. Null and *err set, with nothing drawn,
// when there is none (no controlling terminal, TERM unset or "dumb", an
// unknown terminal type) or it is smaller than 80x25 (the message says what
// is needed). One console at a time.
std::unique_ptr<Console> OpenCursesConsole(std::string* err);

// Puts the console's terminal back in the modes it had before it was opened
// (and leaves the alternate screen, shows the cursor, resets colours). Only
// write() and tcsetattr(), so it may run in a signal handler or an atexit
// handler; does nothing when no console is open. The console registers it
// with atexit itself; signal handlers should call it before ending.
void RestoreConsoleTerminal();

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_CONSOLE_H_
