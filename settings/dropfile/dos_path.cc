/*
 * Resolves drop-file names to regular files on disk, and recovers paths that were cut to fit a
 * fixed field. The lookups by path and by directory both end in StatRegularFile, which fills the
 * FoundFile.
 */
#include "settings/dropfile/dos_path.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "kit/platform/path_parts.h"
#include "kit/platform/regular_file.h"
#include "od_platform.h"

namespace kit {

bool StatRegularFile(const std::string& path, FoundFile* out) {
  if (!IsRegularFile(path, &out->mtime)) return false;
  out->path = path;
  // Opened only to learn whether reading is allowed: a file that will not open still returns true,
  // with the reason in `unreadable`.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  out->readable = fd >= 0;
  out->unreadable = fd >= 0 ? od_platform::Status()
                            : od_platform::Status::FromErrno("open", path, errno);
  if (fd >= 0) ::close(fd);
  return true;
}

std::string UncutPath(std::string_view field_text, std::size_t field_width,
                      std::initializer_list<const std::string*> whole) {
  for (const std::string* path : whole) {
    if (path->size() < field_width) continue;  // fits: the field says it all
    // The field keeps width - 1 characters: with width 8, "/bbs/node1" is recognised by the field
    // text "/bbs/no".
    if (std::string_view(*path).substr(0, field_width - 1) == field_text) {
      return *path;
    }
  }
  return std::string(field_text);
}

bool FindRegularFile(const std::string& dir, const std::string& name,
                     FoundFile* out) {
  return StatRegularFile(od_platform::ResolveDosName(dir, name), out);
}

bool FindRegularPath(const std::string& path, FoundFile* out) {
  return FindRegularFile(DirPart(path), NamePart(path), out);
}

}  // namespace kit
