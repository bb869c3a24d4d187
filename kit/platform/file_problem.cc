// Why a data file's name does not give a file to open: told as what it is,
// since errno alone ("No such file", or a stale value) names the wrong fix.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "od_platform.h"

namespace od_platform {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// A directory that was removed while we stood in it has no links left.
bool CurrentDirIsGone() {
  struct stat here {};
  return ::stat(".", &here) != 0 || here.st_nlink == 0;
}

}  // namespace

std::string DescribeOpenProblem(const std::string& name, const Status& failed) {
  const std::string path = ResolveDosName("", name);
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0 && errno == ENOENT) {
      std::string to(static_cast<std::size_t>(link.st_size) + 1, '\0');
      const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
      to.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      return name + " is a symbolic link to \"" + to +
             "\", which does not exist";
    }
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return name + " is not a regular file (" + KindOf(info.st_mode) + ")";
  }
  if ((failed.error() == ENOENT || failed.error() == 0) && CurrentDirIsGone()) {
    return name + " is in a directory that has been removed";
  }
  return "cannot open " + name +
         (failed.why().empty() ? "" : ": " + failed.why());
}

}  // namespace od_platform
