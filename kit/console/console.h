// The sysop's local console: the door's own terminal, drawn with ncurses.
// It mirrors the caller's screen (rows 1-23 of the model while the status
// line shows on rows 24-25), reads the sysop's keys, and draws the kit's own
// local things (status line, local name prompt) straight onto the terminal.
#ifndef ZBX_KIT_CONSOLE_CONSOLE_H_
#define ZBX_KIT_CONSOLE_CONSOLE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/screen/screen_model.h"

namespace kit {

// What the sysop asked for with a console key.
enum class SysopAction {
  kNone,
  kHangUp,      // exit reason 2
  kLockOut,     // exit reason 2, security 0
  kDropToBbs,   // exit reason 5
  kMoreTime,
  kLessTime,
  kChat,
  kShell,
  kKeyHelp,     // show the key list on the status line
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
  // Draws what changed since the last call, in one flush.
  virtual void Render(const ScreenModel& model) = 0;
  virtual void SetStatus(const StatusRows& rows, bool visible) = 0;
  virtual int poll_fd() const = 0;
  // Non-blocking: false when no key is waiting.
  virtual bool ReadKey(ConsoleKey* key) = 0;
  // Hands the terminal back (for the sysop's shell) and takes it again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The local name prompt: a framed window over the screen, restored after.
  // Blocks until Enter. `title` is centred in the top border.
  virtual std::string NamePrompt(const std::string& title,
                                 const std::string& default_name) = 0;
  // Clears the terminal and gives it back for good.
  virtual void Close() = 0;
};

// Opens the door's terminal as the console. Null and *err set when there is
// none (no terminal, TERM=dumb) or it is smaller than 80x25 (the message
// says what is needed).
std::unique_ptr<Console> OpenCursesConsole(std::string* err);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_CONSOLE_H_
