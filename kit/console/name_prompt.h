// The local name prompt: the window that asks the person at the console for
// the name to be known by, when the door runs in local mode without one.
// Editing and drawing are pure so that they are tested without a terminal;
// the curses console feeds keys and shows the grid.
#ifndef ZBX_KIT_CONSOLE_NAME_PROMPT_H_
#define ZBX_KIT_CONSOLE_NAME_PROMPT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/console/console.h"
#include "kit/console/frame.h"

namespace kit {

// Window, 0-based: columns 9-69, rows 7-14 (1-based 10-70, 8-15).
inline constexpr int kPromptTop = 7, kPromptBottom = 14;
inline constexpr int kPromptLeft = 9, kPromptRight = 69;
inline constexpr std::uint8_t kPromptAttr = 0x19;  // bright blue on blue
// The field: row 14, from column 23 (1-based), 36 cells for 35 characters.
inline constexpr int kFieldRow = 13, kFieldCol = 22;
inline constexpr int kFieldCells = 36;
inline constexpr std::size_t kFieldMax = 35;
inline constexpr std::uint8_t kFieldEmpty = 177;  // CP437 medium shade

// The field's editing rules. The first key that counts decides: a printable
// character (32-127) replaces the whole default, Backspace (8) edits it.
// Enter (13 or 10) accepts the text as it stands, even empty. Other control
// characters, codes above 127, extended and sysop keys, and characters past
// 35 change nothing and do not count as the first key.
class NameField {
 public:
  explicit NameField(std::string_view default_name);

  // Returns true when the key accepted the field.
  bool Apply(const ConsoleKey& key);

  const std::string& text() const { return text_; }
  bool done() const { return done_; }

 private:
  std::string text_;
  bool first_key_ = true;
  bool done_ = false;
};

// Pure: draws the window over `grid`, `title` centred in the top border and
// `field` in the input field. Returns the 0-based column of the cursor on
// kFieldRow (just after the text).
int DrawPromptWindow(CellGrid& grid, std::string_view title,
                     std::string_view field);

}  // namespace kit

#endif  // ZBX_KIT_CONSOLE_NAME_PROMPT_H_
