// The drop file written back at exit: the session's time left and security
// in the lines (or record fields) the BBS reads, every other byte as read.
#include <algorithm>
#include <map>
#include <utility>

#include "kit/platform/file_replace.h"
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/drop_kinds.h"
#include "settings/dropfile/drop_text.h"
#include "settings/dropfile/exitinfo_reader.h"

namespace kit {
namespace {

// A new file beside the old one, renamed over it, so the BBS finds the old
// file or the new one; in place (truncated and rewritten, as BBSes expect
// of these files) where the node directory will not take a new file.
bool ReplaceFile(const std::string& path, std::string_view bytes,
                 std::string* err) {
  ReplaceRequest request;
  request.path = path;
  ReplaceResult result = ReplaceFileContents(request, bytes);
  if (result.status.ok()) return true;
  *err = result.status.message();
  return false;
}

// Lines to replace in a text drop file, by its kind's row; none for kinds
// the BBS does not read back.
std::map<int, std::string> TextLines(std::uint8_t info_type, int minutes,
                                     std::uint16_t security) {
  std::map<int, std::string> lines;
  for (const DropKindRow& row : DropKindRows()) {
    if (static_cast<std::uint8_t>(row.kind) != info_type) continue;
    const WriteBackLines& at = row.write_back;
    if (at.security > 0) lines[at.security] = std::to_string(security);
    if (at.seconds_left > 0) {
      lines[at.seconds_left] = std::to_string(minutes * 60);
    }
    if (at.minutes_left > 0) lines[at.minutes_left] = std::to_string(minutes);
  }
  return lines;
}

}  // namespace

bool WriteBackDropFile(const OdControl& od, const DropState& drop,
                       std::string* err) {
  if (drop.path.empty() || od.od_force_local || !drop.write_back) return true;
  const int minutes = std::max(0, od.user_timelimit + drop.minutes_cut);
  const std::int16_t left =
      static_cast<std::int16_t>(std::min(minutes, 32767));
  if (od.od_info_type == OD_DROP_EXITINFO) {
    return ReplaceFile(drop.path, PatchExitInfo(drop.raw, left, od.user_security),
                       err);
  }
  const std::map<int, std::string> lines =
      TextLines(od.od_info_type, left, od.user_security);
  if (lines.empty()) return true;
  return ReplaceFile(drop.path, DropLines(drop.raw).WithLines(lines), err);
}

}  // namespace kit
