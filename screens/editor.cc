#include "screens/editor.h"

#include <span>

#include "data/globals.h"
#include "data/player_record.h"
#include "data/profile_store.h"
#include "data/wait_for_enter.h"
#include "fixed_text.h"
#include "od_kit.h"
#include "screens/browser.h"
#include "screens/profile_paint.h"

namespace {

constexpr std::uint32_t kNoTimeout = 0xFFFFFFFF;
constexpr int kMaxLineLength = 47;  // the 48-byte field keeps its NUL

bool IsCallersProfile(const prf& record) {
  return fixed_text::EqualIgnoringAsciiCase(
      fixed_text::View(current.name), fixed_text::View(record.player_name));
}

// Rows 2-17 form a ring: past either end the cursor comes round.
int NextRow(int row) {
  return row == screens::kLastLineRow ? screens::kFirstLineRow : row + 1;
}
int PreviousRow(int row) {
  return row == screens::kFirstLineRow ? screens::kLastLineRow : row - 1;
}

void ShowPrompt(const char* screen_file) {
  od_set_cursor(screens::kPromptRow, 1);
  od_send_file(screen_file);
}

// Blanks the bar of `row` and reads a fresh line into it. The field is
// zero-filled past the text, so no old bytes survive behind the terminator.
void RetypeLine(prf& record, int row) {
  screens::BlankLineBar(row);
  char typed[kMaxLineLength + 1] = {};
  od_input_str(typed, kMaxLineLength, 32, 127);
  fixed_text::SetTerminated(
      std::span<char>(record.data[row - screens::kFirstLineRow].line),
      fixed_text::View(typed));
}

// Index of the caller's `nth` profile (from 0) in the table, or -1.
int CallersProfile(int nth) {
  for (int j = 0; j < record_count; ++j) {
    if (IsCallersProfile(profiles[j]) && nth-- == 0) return j;
  }
  return -1;
}

// A save that did not happen must not go unnoticed: the reason below the
// profile bars, on the prompt row, then the pause, as with every failure the
// caller meets. False when the last save was made.
bool TellCallerOfFailedSave() {
  const char* message = nullptr;
  switch (last_save_outcome()) {
    case SaveOutcome::kSaved:
      return false;
    case SaveOutcome::kNotLoaded:
      message =
          "\n\rThe profile file could not be read; your profile cannot be "
          "saved now.";
      break;
    case SaveOutcome::kBusy:
      message =
          "\n\rThe profile file is busy; your profile could not be saved now.";
      break;
    case SaveOutcome::kFailed:
      message =
          "\n\rThe profile file could not be written; your profile was not "
          "saved.";
      break;
  }
  od_set_cursor(screens::kPromptRow, 1);
  od_printf("%s", message);
  WaitForEnter();
  return true;
}

}  // namespace

void ChangeInfo() {
  od_send_file("profile.ans");
  bool found = false;
  // Each save merges in what other nodes stored meanwhile, which can move
  // the caller's profiles to other places in the table: they are counted,
  // not indexed, so each is edited once however the table moved.
  for (int nth = 0;; ++nth) {
    const int j = CallersProfile(nth);
    if (j < 0) break;
    display_and_change(j, 0);
    found = true;
  }
  if (!found) {
    // The store keeps a spare zero-filled slot at record_count; make sure of
    // it rather than write past the table.
    if (profiles.size() <= static_cast<std::size_t>(record_count)) {
      profiles.resize(record_count + 1);
    }
    display_and_change(record_count, 0);
  }
}

void input_and_move(int i) {
  int x = screens::kFirstLineRow;
  const int y = screens::kMarkerColumn;
  int exit = 0;

  ShowPrompt("prline.ans");
  od_set_cursor(screens::kNameRow, screens::kNameColumn);
  od_set_color(14, 5);
  screens::WriteField(current.name, sizeof current.name);
  od_set_cursor(x, y);

  while (exit == 0) {
    tODInputEvent event{};
    if (!od_get_input(&event, kNoTimeout, 0)) continue;
    if (event.EventType == EVENT_EXTENDED_KEY) {
      if (event.chKeyPress == OD_KEY_LEFT) {
        x = PreviousRow(x);
        od_set_cursor(x, y);
      } else if (event.chKeyPress == OD_KEY_RIGHT) {
        x = NextRow(x);
        od_set_cursor(x, y);
      }
      continue;
    }
    if (event.chKeyPress == 'q' || event.chKeyPress == 'Q') {
      exit = 1;
      // A new profile is not counted yet, so an empty table shows the
      // sample here.
      display_and_change(0, 1);
      continue;
    }
    // The key that opened the input is used up, not typed into the line.
    RetypeLine(profiles[i], x);
    ShowPrompt("prline.ans");
    x = NextRow(x);
    od_set_cursor(x, y);
  }

  if (i == record_count) {
    // A 30-character game name fills the field without a terminator.
    fixed_text::SetFull(std::span<char>(profiles[i].player_name),
                        fixed_text::View(current.name));
    ++record_count;
  }
  write_file();
  if (!TellCallerOfFailedSave()) {
    ShowPrompt("prline2.ans");
  } else {
    // The message and pause stood over the frame: draw it again rather than
    // tell the caller the profile was saved.
    od_send_file("profile.ans");
    display_and_change(0, 1);
  }
}
