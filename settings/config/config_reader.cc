/*
 * Splits the configuration text into lines and pieces, cuts each piece into a keyword and a value,
 * and carries it out before looking at the next. Results go straight into od_control or into
 * HeldSettings, from which start-up applies them later. The order of lines therefore matters:
 * CustomFileName uses the local-mode flag and info_path as they stand at that point, and
 * CustomFileLine does nothing until a custom file is open. Finish closes that file once the last
 * piece is done.
 */
#include "settings/config/config_reader.h"

#include <algorithm>
#include <climits>
#include <array>
#include <utility>

#include "fixed_text.h"
#include "settings/config/auto_switch.h"
#include "settings/config/caller_charset.h"
#include "settings/config/config_keywords.h"
#include "settings/config/custom_dropfile.h"
#include "settings/config/value_forms.h"
#include "settings/dropfile/dos_path.h"

namespace kit {
namespace {

constexpr std::size_t kMaxLine = 256;     // longer lines are read in pieces
constexpr std::size_t kMaxKeyword = 32;   // only these characters count
constexpr std::size_t kMaxName = 39;      // SysopName, SystemName
// Linux paths, not DOS ones; a line's own limit still applies.
constexpr std::size_t kMaxDoorDir = PATH_MAX - 1;
constexpr std::size_t kMaxFileName = PATH_MAX - 1;  // CustomFileName

std::string Cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

// A keyword and the one-byte field of od_control it sets.
struct ByteField {
  ConfigKey key;
  // A pointer to member, so a table row names the field without needing an od_control, and one
  // loop in Apply serves the whole table.
  std::uint8_t OdControl::*field;
};

// The colour keywords and the attribute each one sets.
constexpr std::array<ByteField, 14> kColourFields = {{
    {ConfigKey::kChatUserColour, &OdControl::od_chat_color2},
    {ConfigKey::kChatSysopColour, &OdControl::od_chat_color1},
    {ConfigKey::kFileListTitleColour, &OdControl::od_list_title_col},
    {ConfigKey::kFileListNameColour, &OdControl::od_list_name_col},
    {ConfigKey::kFileListSizeColour, &OdControl::od_list_size_col},
    {ConfigKey::kFileListDescriptionColour, &OdControl::od_list_comment_col},
    {ConfigKey::kFileListOfflineColour, &OdControl::od_list_offline_col},
    {ConfigKey::kPagePromptColour, &OdControl::od_continue_col},
    {ConfigKey::kPopupMenuTitleColour, &OdControl::od_menu_title_col},
    {ConfigKey::kPopupMenuBorderColour, &OdControl::od_menu_border_col},
    {ConfigKey::kPopupMenuTextColour, &OdControl::od_menu_text_col},
    {ConfigKey::kPopupMenuKeyColour, &OdControl::od_menu_key_col},
    {ConfigKey::kPopupMenuHighlightColour, &OdControl::od_menu_highlight_col},
    {ConfigKey::kPopupMenuHighKeyColour, &OdControl::od_menu_highkey_col},
}};

// The flag keywords: the keyword alone switches the field on.
constexpr std::array<ByteField, 6> kFlagFields = {{
    {ConfigKey::kDisableLogging, &OdControl::od_logfile_disable},
    {ConfigKey::kSwappingDisable, &OdControl::od_swapping_disable},
    {ConfigKey::kSwappingNoEms, &OdControl::od_swapping_noems},
    {ConfigKey::kNoFossil, &OdControl::od_no_fossil},
    {ConfigKey::kLocalMode, &OdControl::od_force_local},
    {ConfigKey::kNoFifo, &OdControl::od_com_no_fifo},
}};

// Carries the state that lasts from one piece to the next: the open custom drop file and the
// current line number. It keeps references to all three constructor arguments, so they must
// outlive it.
class Reader {
 public:
  Reader(const ConfigContext& ctx, OdControl* control, HeldSettings* held)
      : ctx_(ctx), control_(*control), held_(*held) {}

  // One piece of line `line` (1-based), at most 256 characters, without
  // its line end.
  void HandlePiece(std::string_view piece, int line);
  // Closes the custom drop file; start-up takes it as the drop file then.
  void Finish();

 private:
  void Apply(ConfigKey key, std::string_view value);
  void PagingHours(std::string_view value);
  void OpenCustom(std::string_view value);
  void ReadCustomLine(std::string_view value);
  std::optional<ConfigKey> MatchKeyword(const std::string& keyword) const;

  const ConfigContext& ctx_;
  OdControl& control_;
  HeldSettings& held_;
  // Set from the first CustomFileName that opens until Finish; null means CustomFileLine is
  // ignored.
  std::unique_ptr<CustomDropFile> custom_;
  // Line of the piece in hand, which Apply stores beside some settings to record where they came
  // from.
  int line_ = 0;
};

void Reader::HandlePiece(std::string_view piece, int line) {
  line_ = line;
  // With no line end or ";" the search gives npos, and min turns that into the whole piece. A ";"
  // inside a value cuts it as well: "SysopName A;B" leaves the name "A".
  piece = piece.substr(0, std::min(piece.size(), piece.find_first_of("\r\n;")));
  std::size_t pos = 0;
  while (pos < piece.size() && IsBlank(piece[pos])) ++pos;
  // Blank and comment-only pieces stop here, so the hook does not see them.
  if (pos == piece.size()) return;
  const std::size_t key_start = pos;
  while (pos < piece.size() && !IsBlank(piece[pos])) ++pos;
  // Only the text is cut to 32 characters; pos has already passed the whole word, so the tail of
  // an overlong keyword does not end up in the value.
  std::string keyword = fixed_text::AsciiUpper(
      piece.substr(key_start, std::min(pos - key_start, kMaxKeyword)));
  while (pos < piece.size() && IsBlank(piece[pos])) ++pos;
  std::string_view value = piece.substr(pos);
  while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);

  // The table is searched first, so a program that puts one of the fixed words below into
  // od_cfg_text gets the table's meaning for it.
  if (const std::optional<ConfigKey> key = MatchKeyword(keyword)) {
    Apply(*key, value);
  } else if (keyword == kCharacterSetKeyword) {
    // Left uninitialised, so it may be read only after the parser returned true; a bad value keeps
    // the held setting as it was.
    CallerCharset charset;
    if (ParseCallerCharset(value, &charset)) held_.charset = charset;
  } else if (keyword == kExtendedCodesKeyword) {
    ExtendedCodes codes;
    if (ParseExtendedCodes(value, &codes)) held_.extended_codes = codes;
  } else if (keyword == kTelnetKeyword) {
    (void)ParseAutoSwitch(value, &held_.telnet);
  } else if (keyword == kLocalConsoleKeyword) {
    (void)ParseAutoSwitch(value, &held_.local_console);
  } else if (keyword == kTraceFileKeyword) {
    // An empty value does not erase a path from an earlier line.
    if (!value.empty()) held_.trace_path = std::string(value);
  } else {
    held_.unknown_keywords.push_back("line " + std::to_string(line) + ": " +
                                     keyword);
  }
  if (control_.od_config_function != nullptr) {
    // The hook takes writable strings; give it copies it may change.
    std::string value_copy(value);
    // Runs after the keyword has taken effect, and for unknown keywords too, so a program can
    // handle words of its own. What it writes into the strings changes nothing already applied.
    control_.od_config_function(keyword.data(), value_copy.data());
  }
}

// Compares exactly, which works because both sides are upper-cased, the table by
// ODFillConfigKeywords. If two entries hold the same text, the lower index wins.
std::optional<ConfigKey> Reader::MatchKeyword(const std::string& keyword) const {
  for (int i = 0; i < kConfigKeyCount; ++i) {
    if (keyword == fixed_text::View(control_.od_cfg_text[i])) {
      // The table index becomes the enum value, so ConfigKey and od_cfg_text must keep the same
      // order.
      return static_cast<ConfigKey>(i);
    }
  }
  return std::nullopt;
}

// Looks through the colour and flag tables first and returns on a hit, which leaves the switch
// only the keywords that need their own handling. A keyword given twice is simply applied again,
// so for plain fields the last line wins.
void Reader::Apply(ConfigKey key, std::string_view value) {
  for (const ByteField& c : kColourFields) {
    if (c.key == key) {
      control_.*c.field = ParseColour(value, control_);
      return;
    }
  }
  for (const ByteField& f : kFlagFields) {
    if (f.key == key) {
      control_.*f.field = 1;
      return;
    }
  }
  switch (key) {
    case ConfigKey::kNode:
      held_.node = static_cast<std::uint16_t>(ParseNumber(value));
      held_.node_line = line_;
      break;
    case ConfigKey::kBbsDir:
      fixed_text::Assign(control_.info_path, value);
      // The field in od_control has a fixed size, so the whole path is kept here too, for
      // OpenCustom to pass to UncutPath.
      held_.info_path = value;
      held_.bbs_dir_line = line_;
      break;
    case ConfigKey::kDoorDir:
      held_.door_dir = TrimDoorDir(Cut(value, kMaxDoorDir));
      // Asked for now because the change to the door directory comes later, through
      // ChangeToDoorDir. Without a value, ODConfigRestoreDirectory does nothing at exit.
      held_.remembered_dir =
          ctx_.current_dir ? ctx_.current_dir() : std::nullopt;
      held_.door_dir_line = line_;
      break;
    case ConfigKey::kLogFileName:
      fixed_text::Assign(control_.od_logfile_name, value);
      held_.log_file_line = line_;
      break;
    case ConfigKey::kSundayPagingHours:
    case ConfigKey::kMondayPagingHours:
    case ConfigKey::kTuesdayPagingHours:
    case ConfigKey::kWednesdayPagingHours:
    case ConfigKey::kThursdayPagingHours:
    case ConfigKey::kFridayPagingHours:
    case ConfigKey::kSaturdayPagingHours:
      // Needs the seven day keys to stay adjacent and Sunday first: Wednesday is key 8 and Sunday
      // key 5, giving weekday 3. Other days' hours are dropped unread.
      if (static_cast<int>(key) - static_cast<int>(ConfigKey::kSundayPagingHours) ==
          ctx_.weekday) {
        PagingHours(value);
      }
      break;
    case ConfigKey::kMaximumDoorTime:
      control_.od_maxtime = static_cast<std::uint16_t>(ParseNumber(value));
      break;
    case ConfigKey::kSysopName:
      held_.sysop_name = Cut(value, kMaxName);
      break;
    case ConfigKey::kSystemName:
      held_.system_name = Cut(value, kMaxName);
      break;
    case ConfigKey::kSwappingDir:
      fixed_text::Assign(control_.od_swapping_path, value);
      break;
    case ConfigKey::kLockedBps:
      held_.locked_bps = ParseNumber(value);
      break;
    case ConfigKey::kSerialPort:
      held_.serial_port = static_cast<std::int16_t>(ParseNumber(value));
      break;
    case ConfigKey::kCustomFileName:
      OpenCustom(value);
      break;
    case ConfigKey::kCustomFileLine:
      ReadCustomLine(value);
      break;
    case ConfigKey::kInactivityTimeout:
      held_.inactivity = static_cast<std::int16_t>(ParseNumber(value));
      break;
    case ConfigKey::kPageDuration:
      held_.page_duration = static_cast<std::uint8_t>(ParseNumber(value));
      break;
    case ConfigKey::kPersonality:
      held_.personality = PersonalityFromName(value);
      break;
    case ConfigKey::kPortAddress:
      control_.od_com_address = static_cast<std::int16_t>(ParseHex(value));
      break;
    case ConfigKey::kPortIrq:
      control_.od_com_irq = static_cast<std::uint8_t>(ParseNumber(value));
      break;
    case ConfigKey::kReceiveBuffer:
      control_.od_com_rx_buf = static_cast<std::uint16_t>(ParseNumber(value));
      break;
    case ConfigKey::kTransmitBuffer:
      control_.od_com_tx_buf = static_cast<std::uint16_t>(ParseNumber(value));
      break;
    case ConfigKey::kFifoTriggerSize:
      control_.od_com_fifo_trigger =
          static_cast<std::uint8_t>(ParseNumber(value));
      break;
    case ConfigKey::kDisableDtr:
      fixed_text::Assign(control_.od_disable_dtr, value);
      break;
    case ConfigKey::kNoDtrDisable:
      // Sets one bit and keeps the others the program may have put in od_disable.
      control_.od_disable |= 0x80;
      break;
    default:  // colours and flags, handled above
      break;
  }
}

void Reader::PagingHours(std::string_view value) {
  // Only blanks may separate the two times: the end is read from wherever
  // the start stopped.
  const TimeValue start = ParseTime(value);
  // start.end must not exceed the value's length, since substr throws beyond it; equal to the
  // length, it gives an empty view.
  const TimeValue end = ParseTime(value.substr(start.end));
  held_.page_start_min = static_cast<std::uint16_t>(start.Minutes());
  held_.page_end_min = static_cast<std::uint16_t>(end.Minutes());
}

void Reader::OpenCustom(std::string_view value) {
  // The first file that opens is kept and later names are ignored, but a name that failed to open
  // leaves custom_ null, so the next one is tried. Local mode, when already forced, rules the file
  // out.
  if (custom_ || control_.od_force_local || !ctx_.open_custom) return;
  std::unique_ptr<std::istream> stream = ctx_.open_custom(
      Cut(value, kMaxFileName),
      UncutPath(fixed_text::View(control_.info_path), sizeof control_.info_path,
                {&held_.info_path, &ctx_.cmdline_info_path}));
  if (!stream) return;
  custom_ = std::make_unique<CustomDropFile>(std::move(stream));
  // Done only once a stream is open, so a missing file leaves the caller's fields alone, and
  // before any CustomFileLine is applied on top.
  PresetCustomCaller(&control_);
}

void Reader::ReadCustomLine(std::string_view value) {
  if (!custom_) return;
  // The line is used up before its keyword is looked up. An unknown word therefore still skips one
  // line, and the third CustomFileLine after the opening gets the third line of the file.
  const std::optional<std::string> line = custom_->NextLine();
  if (!line) return;
  const std::string wanted = fixed_text::AsciiUpper(value);
  for (int i = 0; i < kLineKeyCount; ++i) {
    if (wanted == fixed_text::View(control_.od_cfg_lines[i])) {
      ApplyCustomLine(static_cast<LineKey>(i), *line, &control_, &held_);
      return;
    }
  }
}

// The flag is set whenever a custom file was opened, even if no CustomFileLine read from it.
void Reader::Finish() {
  if (!custom_) return;
  custom_.reset();
  held_.custom_file_read = true;
}

}  // namespace

// Walks the text by LF and hands each line to one Reader, so an open custom file carries over from
// line to line. A last line without LF is still read, and a text ending in LF yields no extra
// empty line.
void ReadConfigText(std::string_view text, const ConfigContext& ctx,
                    OdControl* control, HeldSettings* held) {
  Reader reader(ctx, control, held);
  std::size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(pos, end - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF
    ++number;
    // Measured after the CR is gone, so 256 characters plus CR LF do not count as long. Each long
    // line is noted once, however many pieces it makes.
    if (line.size() > kMaxLine) held->long_lines.push_back(number);
    // A line of 600 characters goes out as pieces of 256, 256 and 88, each parsed afresh with its
    // own keyword. An empty line makes one empty piece, which HandlePiece drops.
    do {
      const std::string_view piece = line.substr(0, std::min(line.size(), kMaxLine));
      line.remove_prefix(piece.size());
      reader.HandlePiece(piece, number);
    } while (!line.empty());
  }
  reader.Finish();
}

// Takes off one separator at most: "/doors//" becomes "/doors/".
std::string TrimDoorDir(std::string_view value) {
  auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  // The size is tested first, so the indexing stays in range. "C:\" must keep its separator
  // because "C:" alone means the drive's current directory in DOS.
  const bool drive_root = value.size() == 3 && value[1] == ':' && is_sep(value[2]);
  if (value.size() > 1 && is_sep(value.back()) && !drive_root) {
    value.remove_suffix(1);
  }
  return std::string(value);
}

}  // namespace kit
