#include "settings/dropfile/doorsys_reader.h"

#include "fixed_text.h"
#include "settings/cmdline/number_text.h"
#include "settings/dropfile/drop_text.h"

namespace kit {
namespace {

// Returns a narrower view of the same text without copying, so the result lives only as long as
// that text.
std::string_view TrimBlanks(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    line.remove_prefix(1);
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

bool ReadLongForm(const DropLines& lines, DropFields* out, std::string* err) {
  if (!lines.HasLines(20, "DOOR.SYS (GAP form)", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_DOORSYS;
  f.user_name = DropName(lines.Line(10), 35);
  const std::string_view graphics = lines.Line(20);
  // RIP is tested as a whole word first and implies ANSI; otherwise only the first letter counts,
  // so "GR" also means ANSI.
  if (fixed_text::EqualIgnoringAsciiCase(graphics, "RIP")) {
    f.user_ansi = 1;
    f.user_rip = 1;
  } else {
    f.user_ansi = !graphics.empty() && (graphics[0] == 'G' || graphics[0] == 'g');
  }
  const std::int32_t com = DropComNumber(TrimBlanks(lines.Line(1)));
  f.port = DropPort(com);
  f.baud = com == 0 ? 0u : static_cast<std::uint32_t>(LeadingDecimal(lines.Line(2)));
  f.node = static_cast<std::uint16_t>(LeadingDecimal(lines.Line(4)));
  f.user_location = std::string(lines.Line(11));
  f.security = DropSecurity(lines.Line(15));
  f.time_left = DropMinutesText(lines.Line(19));
  if (lines.count() >= 21) {
    f.screen_length = static_cast<std::uint8_t>(LeadingDecimal(lines.Line(21)));
  }
  // Read without a count check, relying on Line to give an empty view past the end. An empty line
  // leaves the field unset.
  if (!lines.Line(35).empty()) f.sysop_name = std::string(lines.Line(35));
  if (!lines.Line(36).empty()) f.user_handle = std::string(lines.Line(36));
  *out = std::move(f);
  return true;
}

// Blanks, digits, blanks: a number and nothing else.
bool IsPlainNumber(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty()) return false;
  // The outer blanks are gone by now, so a sign, a decimal point or a blank between digits makes
  // the line fail.
  for (char c : line) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool ReadShortForm(const DropLines& lines, DropFields* out, std::string* err) {
  if (!lines.HasLines(5, "DOOR.SYS (short form)", err)) return false;
  DropFields f;
  f.info_type = OD_DROP_DOORSYS_SHORT;
  // A GAP file whose line 1 went wrong has numbers on lines 2-4 too, but
  // a rate or Y/N on line 5 and many more lines.
  const std::string_view graphics = TrimBlanks(lines.Line(5));
  f.write_back =
      !IsComPortWord(TrimBlanks(lines.Line(1))) &&
      IsPlainNumber(lines.Line(2)) && IsPlainNumber(lines.Line(3)) &&
      IsPlainNumber(lines.Line(4)) && !graphics.empty() &&
      std::string_view("GgMm").find(graphics[0]) != std::string_view::npos &&
      lines.count() < 20;
  f.user_name = DropName(lines.Line(1), 35);
  f.user_ansi = lines.Line(5).starts_with('G') ? 1 : 0;
  const std::int32_t port = LeadingDecimal(lines.Line(2));
  f.port = DropPort(port);
  f.baud = port == 0 ? 0u : static_cast<std::uint32_t>(LeadingDecimal(lines.Line(3)));
  f.time_left = DropMinutesText(lines.Line(4));
  *out = std::move(f);
  return true;
}

}  // namespace

bool IsDoorSysLongForm(std::string_view line1) {
  line1 = TrimBlanks(line1);
  if (!IsComPortWord(line1)) return false;
  // Starts after the three letters of the port word and skips its digits. "COM1:" stops at the
  // colon and is long form, while "COM1X" stops at the "X" and is not.
  std::size_t i = 3;
  while (i < line1.size() && line1[i] >= '0' && line1[i] <= '9') ++i;
  return i == line1.size() || line1[i] == ':' || line1[i] == ' ' ||
         line1[i] == '\t';
}

bool ReadDoorSys(std::string_view text, DropFields* out, std::string* err) {
  const DropLines lines(text);
  if (IsDoorSysLongForm(lines.Line(1))) return ReadLongForm(lines, out, err);
  return ReadShortForm(lines, out, err);
}

}  // namespace kit
