// The drop file written back at exit: the session's time left and security
// in the lines (or record fields) the BBS reads, every other byte as read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <map>

#include "kit/platform/path_parts.h"
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/drop_kinds.h"
#include "settings/dropfile/drop_text.h"
#include "settings/dropfile/exitinfo_reader.h"

namespace kit {
namespace {

bool Fail(const std::string& what, std::string* err) {
  *err = what + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A temporary file beside `path`, flushed, then renamed over it: the BBS
// finds the old file or the new one, never a torn one.
bool ReplaceFile(const std::string& named, std::string_view bytes,
                 std::string* err) {
  // A drop file linked from elsewhere is rewritten where it lives.
  std::string path = named;
  if (char* real = ::realpath(named.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  std::string temp = JoinPath(DirPart(path), ".dropXXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(temp, err);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int write_errno = errno;
  ::close(fd);
  if (written && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  const int why = written ? errno : write_errno;
  ::unlink(temp.c_str());
  errno = why;
  return Fail(written ? path : temp, err);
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
