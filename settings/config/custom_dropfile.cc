/*
 * Reads a drop file whose layout the configuration describes, one line for each field. The
 * expected order is to open the stream, preset the caller, take lines with NextLine and hand each
 * to ApplyCustomLine with its key, then call FinishCustomDropFile when no more will come. Most
 * values go directly into od_control, while the node goes to HeldSettings. Names and times may be
 * spread over several lines, so those fields are built up step by step and depend on the order of
 * the lines.
 */
#include "settings/config/custom_dropfile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "fixed_text.h"
#include "settings/config/name_case.h"
#include "settings/config/value_forms.h"
#include "settings/dropfile/dropfile_search.h"

namespace kit {
namespace {

constexpr std::size_t kMaxLine = 254;
constexpr int kDosEof = 0x1A;

// Stores `text` cut to `limit` characters (and to the field).
template <std::size_t N>
void AssignCut(char (&field)[N], std::string_view text, std::size_t limit) {
  fixed_text::Assign(field, text.substr(0, std::min(text.size(), limit)));
}

// Appends a blank and `text` to a name field, the whole at most `limit`.
template <std::size_t N>
void AppendName(char (&field)[N], std::string_view text, std::size_t limit) {
  // A copy is needed, since the field being read is overwritten below.
  std::string whole(fixed_text::View(field));
  whole += ' ';
  whole += text;
  AssignCut(field, whole, limit);
}

// Time lines add up; the sum is clamped to the field, never wrapped.
void AddMinutes(OdControl* control, std::uint64_t minutes) {
  // Limiting the addend first keeps a huge unsigned count from turning negative in the cast. With
  // 32000 minutes stored, 1000 more give 33000, which is clamped to 32767.
  const std::int64_t sum =
      control->user_timelimit +
      static_cast<std::int64_t>(std::min<std::uint64_t>(minutes, 32767));
  control->user_timelimit =
      static_cast<std::int16_t>(std::clamp<std::int64_t>(sum, -32768, 32767));
}

}  // namespace

// Returns an empty string for a blank line and nullopt at the end of the file, so callers can tell
// the two apart.
std::optional<std::string> CustomDropFile::NextLine() {
  if (!stream_) return std::nullopt;
  std::string line;
  bool any = false;
  for (int c = stream_->get(); c != std::char_traits<char>::eof();
       c = stream_->get()) {
    if (c == kDosEof) {  // DOS text files may end with Ctrl-Z
      // Dropping the stream makes every later call return nullopt. Text in front of the Ctrl-Z on
      // the same line is still returned.
      stream_.reset();
      break;
    }
    any = true;
    if (c == '\n') break;
    // Only a CR directly before LF is dropped; one elsewhere stays in the line.
    if (c == '\r' && stream_->peek() == '\n') continue;  // text mode
    // Characters past the limit are read and discarded, so the next call starts at the next line.
    if (line.size() < kMaxLine) line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  return line;
}

std::unique_ptr<std::istream> OpenCustomDropFile(
    const std::string& name, const std::string& info_path,
    const std::function<const char*(const char*)>& getenv_fn) {
  if (name.empty()) return nullptr;
  const std::optional<DropSearchHit> hit =
      SearchDropDirectories(info_path, {name}, nullptr, getenv_fn);
  if (!hit) return nullptr;
  // Opened in binary so that NextLine sees CR and Ctrl-Z itself.
  auto file = std::make_unique<std::ifstream>(hit->path, std::ios::binary);
  if (!file->is_open()) return nullptr;
  return file;
}

void PresetCustomCaller(OdControl* control) {
  control->od_info_type = OD_DROP_CUSTOM;
  control->user_attribute = 0x06;  // screen clearing, more prompts
  control->user_screen_length = 23;
  control->user_ansi = 1;
  control->user_rip = 0;
  control->user_avatar = 0;
  control->od_page_pausing = 1;
  control->od_page_len = 15;
  // Starts the sum that AddMinutes builds up.
  control->user_timelimit = 0;
  fixed_text::Assign(control->user_name, "Unknown User");
  fixed_text::Assign(control->user_location, "Unknown Location");
  control->user_security = 1;
}

void ApplyCustomLine(LineKey key, std::string_view line, OdControl* control,
                     HeldSettings* held) {
  switch (key) {
    case LineKey::kIgnore:
      break;
    case LineKey::kComPort:  // 1 = COM1, 0 = none
      // A 0 becomes -1, which FinishCustomDropFile takes as no port.
      control->port = static_cast<std::int16_t>(ParseNumber(line) - 1);
      break;
    case LineKey::kFossilPort:  // 0 = first
      control->port = static_cast<std::int16_t>(ParseNumber(line));
      break;
    case LineKey::kModemBps:
      control->baud = ParseNumber(line);
      break;
    case LineKey::kLocalMode:
      // A "no" leaves baud alone. Lines apply in order, so a later ModemBPS line sets it again.
      if (ParseYesNo(line)) control->baud = 0;
      break;
    case LineKey::kUserName:
    case LineKey::kUserFirstName:
      // Replaces the whole name, so it must come before the last name. The limit of 34 leaves room
      // for the blank that AppendName adds.
      AssignCut(control->user_name, NormaliseName(line), 34);
      break;
    case LineKey::kUserLastName:
      AppendName(control->user_name, NormaliseName(line), 35);
      break;
    case LineKey::kAlias:
      AssignCut(control->user_handle, NormaliseName(line), 35);
      break;
    case LineKey::kHoursLeft:
      // Only the first part counts. It is widened before multiplying so that the product is not
      // formed in a narrower type.
      AddMinutes(control, std::uint64_t{ParseTime(line, true).parts[0]} * 60);
      break;
    case LineKey::kMinutesLeft: {
      const TimeValue t = ParseTime(line, true);
      // A single part is minutes; otherwise the first two are hours and minutes, so 1 and 30 add
      // 90.
      AddMinutes(control, t.count <= 1
                              ? t.parts[0]
                              : std::uint64_t{t.parts[0]} * 60 + t.parts[1]);
      break;
    }
    case LineKey::kSecondsLeft: {
      const TimeValue t = ParseTime(line, true);
      // One part is seconds, two are minutes and seconds, three are hours, minutes and seconds.
      // Seconds round down: 150 alone gives 2, and 1, 30, 45 give 90.
      const std::uint64_t minutes =
          t.count <= 1 ? t.parts[0] / 60
          : t.count == 2
              ? std::uint64_t{t.parts[0]} + t.parts[1] / 60
              : std::uint64_t{t.parts[0]} * 60 + t.parts[1] + t.parts[2] / 60;
      AddMinutes(control, minutes);
      break;
    }
    case LineKey::kAnsi:
      control->user_ansi = ParseYesNo(line);
      break;
    case LineKey::kAvatar:
      control->user_avatar = ParseYesNo(line);
      break;
    case LineKey::kPagePausing:
      control->od_page_pausing = ParseYesNo(line);
      break;
    case LineKey::kScreenLength:
      control->user_screen_length = static_cast<std::uint8_t>(ParseNumber(line));
      break;
    case LineKey::kScreenClearing:
      if (ParseYesNo(line)) {
        control->user_attribute |= 0x02;
      } else {
        control->user_attribute &= static_cast<std::uint8_t>(~0x02);
      }
      break;
    case LineKey::kSecurity:
      // Clamped before the cast, so 70000 becomes 65535 and does not wrap to 4464.
      control->user_security = static_cast<std::uint16_t>(
          std::min<std::uint32_t>(ParseNumber(line), 65535));
      break;
    case LineKey::kCity:
      AssignCut(control->user_location, NormaliseName(line), 25);
      break;
    case LineKey::kNode:
      held->node = static_cast<std::uint16_t>(ParseNumber(line));
      break;
    case LineKey::kSysopName:
    case LineKey::kSysopFirstName:
      AssignCut(control->sysop_name, NormaliseName(line), 38);
      break;
    case LineKey::kSysopLastName:
      AppendName(control->sysop_name, NormaliseName(line), 39);
      break;
    case LineKey::kSystemName:
      // Stored as written, without the name normalising that the other names get.
      AssignCut(control->system_name, line, 39);
      break;
    case LineKey::kRip:
      control->user_rip = ParseYesNo(line);
      break;
  }
}

void FinishCustomDropFile(OdControl* control) {
  // A sum of 0 counts as no time given and becomes an hour.
  if (control->user_timelimit == 0) control->user_timelimit = 60;
  // Has to wait for the last line, because the port and the speed may come in either order.
  if (control->port == -1) control->baud = 0;
}

}  // namespace kit
