#include "screens/browser.h"

#include "data/globals.h"
#include "data/profile_store.h"
#include "od_kit.h"
#include "od_platform.h"
#include "screens/editor.h"
#include "screens/profile_paint.h"
#include "screens/sample_profile.h"

namespace {

constexpr std::uint32_t kNoTimeout = 0xFFFFFFFF;

int ShowHelp() {
  od_send_file("prhelp.ans");
  return 0;
}

int EditOwnProfile() {
  ChangeInfo();
  return 0;
}

int Leave() { return 1; }

// Any character not in the table redraws the start screen.
int Redraw() {
  od_send_file("profile.ans");
  do_default();
  return 0;
}

struct KeyAction {
  char key;
  int (*action)();
};

constexpr KeyAction kKeyActions[] = {
    {'?', ShowHelp}, {'C', EditOwnProfile}, {'c', EditOwnProfile},
    {'Q', Leave},    {'q', Leave},
};

// Extended keys that page, with their step through the slots.
struct PageStep {
  std::uint8_t scan_code;
  int step;
};

constexpr PageStep kPageSteps[] = {
    {OD_KEY_LEFT, -1},
    {OD_KEY_RIGHT, +1},
};

// The sample's slot (record_count) is part of the cycle, so the caller
// always passes it on the way round.
void Page(int step) {
  i += step;
  if (i < 0) i = record_count;
  if (i > record_count) i = 0;
  display_and_change(i, 1);
}

}  // namespace

void do_default() {
  if (od_platform::FindNormalFile("author.off")) {
    od_send_file("pr.ans");
    return;
  }
  screens::PaintProfile(screens::MakeSampleProfile());
}

int check_input_keys(int /*exit*/) {
  tODInputEvent event{};
  if (!od_get_input(&event, kNoTimeout, 0)) return 0;
  if (event.EventType == EVENT_EXTENDED_KEY) {
    for (const PageStep& page : kPageSteps) {
      if (page.scan_code == event.chKeyPress) Page(page.step);
    }
    return 0;
  }
  for (const KeyAction& entry : kKeyActions) {
    if (entry.key == static_cast<char>(event.chKeyPress)) {
      return entry.action();
    }
  }
  return Redraw();
}

void display_and_change(int i, int edit) {
  if (i >= record_count && edit != 0) {
    do_default();
  } else {
    od_set_cursor(screens::kFirstLineRow, screens::kLineColumn);
    if (i < record_count) screens::PaintProfile(profiles[i]);
    if (edit == 0) input_and_move(i);
  }
  od_set_cursor(1, 1);
}
