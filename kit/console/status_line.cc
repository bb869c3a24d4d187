/*
 * Turns the state of a call into two rows of coloured character cells for the sysop.
 * BuildStatusRows either lists the sysop keys or converts its input to strings once and hands them
 * to the layout function for the personality. Each layout fills both rows first and then places
 * its texts, and that order matters because a later fill would erase them. A notice is laid over
 * the finished top row. Nothing is kept between calls.
 */
#include "kit/console/status_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "kit/console/sysop_keys.h"

namespace kit {
namespace {

// Widest values od_control can hold: the name and location fields, a 16-bit
// node and security, a 32-bit speed.
constexpr int kNameWidth = 35;
constexpr int kLocationWidth = 25;
constexpr int kHintWidth = 11;
constexpr int kMaxShownMinutes = 99999;

constexpr std::string_view kHintKeys = "Alt+K: keys";
constexpr std::string_view kHintChat = "CHAT ON";
constexpr std::uint8_t kChatAttr = 0x4F;  // bright white on red
constexpr std::uint8_t kNoticeAttr = 0x4F;  // as on the caller's notice row

// Writes `text` from column `col` (0-based), at most `width` cells and never
// past column 80.
void Put(StatusRows& rows, int row, int col, int width, std::string_view text,
         std::uint8_t attr) {
  // `end` is exclusive: column 65 with width 11 stops before 76. Shorter text is not padded, so
  // the cells after it keep what was there before.
  const int end = std::min(kScreenCols, col + width);
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < end;
       ++i) {
    // One byte makes one cell. The cast keeps codes above 127 in 128-255 where char is signed.
    rows[row][col + i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
}

void Fill(StatusRows& rows, int row, std::uint8_t attr) {
  rows[row].fill(Cell{' ', attr});
}

struct Values {
  std::string name, location, node, speed, security, minutes, clock;
};

Values ValuesOf(const StatusInput& in) {
  const OdControl& c = *in.control;
  Values v;
  v.name = fixed_text::View(c.user_name);
  v.location = fixed_text::View(c.user_location);
  v.node = std::to_string(c.od_node);
  v.speed = c.baud == 0 ? "Local" : std::to_string(c.baud) + " bps";
  v.security = std::to_string(c.user_security);
  // The upper clamp holds the number to five digits, the width Wildcat's minutes slot allows.
  // Negative time shows as 0.
  v.minutes = std::to_string(std::clamp(in.minutes_left, 0, kMaxShownMinutes));
  // With both numbers clamped the text is five characters and a terminator, so it cannot be cut
  // short: 7 and 5 give "07:05".
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", std::clamp(in.hour, 0, 23),
                std::clamp(in.minute, 0, 59));
  v.clock = clock;
  return v;
}

// The key hint fills its 11 cells exactly. "CHAT ON" colours only seven, and the other four keep
// the row's own fill.
void PutHint(StatusRows& rows, int col, bool chatting, std::uint8_t attr) {
  if (chatting) {
    Put(rows, 1, col, kHintWidth, kHintChat, kChatAttr);
  } else {
    Put(rows, 1, col, kHintWidth, kHintKeys, attr);
  }
}

// A plain bar: name, location, node; then security, time, speed, clock.
void Standard(StatusRows& rows, const Values& v, const StatusInput& in) {
  constexpr std::uint8_t kBar = 0x70;
  Fill(rows, 0, kBar);
  Fill(rows, 1, kBar);
  Put(rows, 0, 1, kNameWidth, v.name, kBar);
  Put(rows, 0, 38, kLocationWidth, v.location, kBar);
  // The width covers label and value together: six cells for "Node: " and five for a node such as
  // 65535.
  Put(rows, 0, 65, 11, "Node: " + v.node, kBar);
  Put(rows, 1, 1, 15, "Security: " + v.security, kBar);
  Put(rows, 1, 18, 20, "Time left: " + v.minutes + " min", kBar);
  // Ten digits and " bps" fill these 14 cells exactly.
  Put(rows, 1, 40, 14, v.speed, kBar);
  Put(rows, 1, 56, 5, v.clock, kBar);
  PutHint(rows, 66, in.chatting, kBar);
}

// Black on cyan, values bright; the sysop's page window on the second row.
void RemoteAccess(StatusRows& rows, const Values& v, const StatusInput& in) {
  constexpr std::uint8_t kLabel = 0x30;
  constexpr std::uint8_t kValue = 0x3F;
  Fill(rows, 0, kLabel);
  Fill(rows, 1, kLabel);
  Put(rows, 0, 1, kNameWidth, v.name, kValue);
  Put(rows, 0, 38, kLocationWidth, v.location, kValue);
  Put(rows, 0, 65, 5, "Node ", kLabel);
  Put(rows, 0, 70, 5, v.node, kValue);
  Put(rows, 1, 1, 4, "Sec ", kLabel);
  Put(rows, 1, 5, 5, v.security, kValue);
  Put(rows, 1, 12, 5, "Time ", kLabel);
  Put(rows, 1, 17, 6, v.minutes + "m", kValue);
  Put(rows, 1, 25, 14, v.speed, kValue);
  // The blank after "(PAGE ON)" makes both texts ten characters, the full slot.
  Put(rows, 1, 41, 10, in.page_window_open ? "(PAGE ON) " : "(PAGE OFF)",
      kValue);
  Put(rows, 1, 53, 5, v.clock, kLabel);
  PutHint(rows, 66, in.chatting, kLabel);
}

// Yellow labels on blue, values bright white.
void Wildcat(StatusRows& rows, const Values& v, const StatusInput& in) {
  constexpr std::uint8_t kLabel = 0x1E;
  constexpr std::uint8_t kValue = 0x1F;
  Fill(rows, 0, kValue);
  Fill(rows, 1, kValue);
  Put(rows, 0, 1, 6, "Name: ", kLabel);
  Put(rows, 0, 7, kNameWidth, v.name, kValue);
  Put(rows, 0, 44, 6, "From: ", kLabel);
  Put(rows, 0, 50, kLocationWidth, v.location, kValue);
  Put(rows, 1, 1, 6, "Node: ", kLabel);
  Put(rows, 1, 7, 5, v.node, kValue);
  Put(rows, 1, 13, 7, "Speed: ", kLabel);
  Put(rows, 1, 20, 14, v.speed, kValue);
  Put(rows, 1, 35, 5, "Sec: ", kLabel);
  Put(rows, 1, 40, 5, v.security, kValue);
  Put(rows, 1, 46, 6, "Left: ", kLabel);
  Put(rows, 1, 52, 5, v.minutes, kValue);
  Put(rows, 1, 59, 5, v.clock, kLabel);
  PutHint(rows, 66, in.chatting, kLabel);
}

// "(node) name - location" over "Sec(..) Time(..) speed clock", on grey and
// black.
void PcBoard(StatusRows& rows, const Values& v, const StatusInput& in) {
  constexpr std::uint8_t kTop = 0x70;
  constexpr std::uint8_t kBottom = 0x07;
  constexpr std::uint8_t kBright = 0x0F;
  Fill(rows, 0, kTop);
  Fill(rows, 1, kBottom);
  // The parts run on from one another, so their columns shift with the lengths. At the widest
  // values the text takes 1+5+2+35+3+25 = 71 of the 78 cells.
  Put(rows, 0, 1, 78, "(" + v.node + ") " + v.name + " - " + v.location, kTop);
  Put(rows, 1, 1, 60,
      "Sec(" + v.security + ")  Time(" + v.minutes + ")  " + v.speed + "  " +
          v.clock,
      kBright);
  PutHint(rows, 66, in.chatting, kBottom);
}

// The key list: one item per action, "Alt+Up/+/U More time", flowed over the
// two rows.
void KeyList(StatusRows& rows, std::uint8_t attr) {
  Fill(rows, 0, attr);
  Fill(rows, 1, attr);
  std::vector<std::string> items;
  std::vector<SysopAction> seen;
  for (const KeyBinding& b : SysopKeyBindings()) {
    if (!b.listed) continue;
    auto at = std::find(seen.begin(), seen.end(), b.action);
    if (at == seen.end()) {
      // `seen` and `items` grow in step, so an action's index in one finds its text in the other.
      seen.push_back(b.action);
      items.push_back(std::string(b.label) + " " + std::string(b.description));
      continue;
    }
    // A further key of the same action: its label goes after the first's
    // labels, without the repeated "Alt+".
    std::string& item = items[at - seen.begin()];
    std::string_view alias = b.label;
    if (alias.starts_with("Alt+")) alias.remove_prefix(4);
    std::string label(1, '/');
    label.append(alias);
    // The first space ends the labels, so a label must not contain one. "Alt+Up More time" becomes
    // "Alt+Up/+ More time" and then "Alt+Up/+/U More time".
    item.insert(item.find(' '), label);
  }
  int row = 0, col = 1;
  for (const std::string& item : items) {
    const int len = static_cast<int>(item.size());
    // An item ending exactly at 80 still fits. With the current bindings, "More time" would run
    // from 76 to 96 and so opens the second row, where "Alt+S Status line" ends at 63+17 = 80.
    if (col + len > kScreenCols) {
      // With both rows full, this item and those after it are dropped, so a longer label or
      // another listed binding can push the last ones out.
      if (++row == 2) break;
      col = 1;
    }
    Put(rows, row, col, len, item, attr);
    col += len + 2;
  }
}

}  // namespace

StatusRows BuildStatusRows(Personality personality, const StatusInput& input) {
  StatusRows rows{};
  if (input.key_help) {
    const std::uint8_t attr = personality == Personality::kRemoteAccess ? 0x30
                              : personality == Personality::kWildcat    ? 0x1F
                                                                        : 0x70;
    // Returning here leaves both rows to the list: `control` is not read and no notice is laid
    // over it.
    KeyList(rows, attr);
    return rows;
  }
  const Values v = ValuesOf(input);
  switch (personality) {
    case Personality::kStandard:
      Standard(rows, v, input);
      break;
    case Personality::kRemoteAccess:
      RemoteAccess(rows, v, input);
      break;
    case Personality::kWildcat:
      Wildcat(rows, v, input);
      break;
    case Personality::kPcBoard:
      PcBoard(rows, v, input);
      break;
  }
  if (!input.notice.empty()) {
    // Must follow the layout, whose own fill would wipe the notice. The second row stays as drawn,
    // and text beyond 79 characters is cut.
    Fill(rows, 0, kNoticeAttr);
    Put(rows, 0, 1, kScreenCols - 1, input.notice, kNoticeAttr);
  }
  return rows;
}

}  // namespace kit
