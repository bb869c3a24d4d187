#include "kit/platform/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "kit/platform/path_parts.h"
#include "kit/platform/trace.h"
#include "kit/platform/whole_lock.h"

namespace kit {
namespace {

constexpr std::size_t kTempSuffix = 6;  // mkstemp's XXXXXX

using od_platform::Status;

// 0, or the errno of the failed write.
int WriteAllAt(int fd, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

// Errors that say the directory will not take a new entry (or the new file
// its place), where a rewrite of the old file may still work.
bool DirectoryRefuses(int err) {
  return od_platform::ClassifyErrno(err) == od_platform::StatusCode::kNoAccess;
}

// Makes the rename itself durable. The new contents are already on disk, so
// a failure here is not worth undoing a finished replace for.
void SyncDirectory(const std::string& dir) {
  UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Temporary files of replaces killed before their rename. Only the file's
// one writer makes them, so while it writes every other one is left over.
void RemoveLeftoverTemps(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + kTempSuffix &&
        name.starts_with(prefix)) {
      ::unlink(JoinPath(dir, std::string(name)).c_str());
    }
  }
  ::closedir(d);
}

// Gives the new file the old one's owner (only a privileged process may),
// group and mode, so every node's user can go on opening it. 0, or the
// errno of why group or mode cannot be kept.
int TakeOverRights(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if (now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, old.st_gid) == 0) {
    now.st_gid = old.st_gid;
  }
  if (now.st_gid != old.st_gid && ::fchown(fd, -1, old.st_gid) != 0) {
    return errno;
  }
  // After the chown, which clears set-id bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
  return 0;
}

class TempFileGuard final {
 public:
  explicit TempFileGuard(std::string path) : path_(std::move(path)) {}
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Dismiss() { path_.clear(); }

 private:
  std::string path_;
};

ReplaceResult Failed(Status status) {
  ZBX_TRACE("not replaced: %s", status.message().c_str());
  ReplaceResult result;
  result.status = std::move(status);
  return result;
}

ReplaceResult InPlace(const ReplaceRequest& request, const std::string& target,
                      std::string_view bytes, Status why) {
  UniqueFd opened;
  int fd = request.old_fd;
  if (fd < 0) {
    opened.Reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!opened.valid()) {
      return Failed(Status::FromErrno("open", target, errno)
                        .After(why.message()));
    }
    fd = opened.get();
  }
  Status rewritten = RewriteInPlace(fd, target, bytes);
  if (!rewritten.ok()) return Failed(rewritten.After(why.message()));
  ZBX_TRACE("%s rewritten in place, %zu bytes: %s", target.c_str(),
            bytes.size(), why.message().c_str());
  ReplaceResult result;
  result.in_place = std::move(why);
  return result;
}

}  // namespace

Status RewriteInPlace(int fd, const std::string& path,
                      std::string_view bytes) {
  // Written first and cut after: a failure halfway never leaves less than
  // the old length.
  if (const int e = WriteAllAt(fd, bytes); e != 0) {
    return Status::FromErrno("rewrite", path, e);
  }
  while (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    if (errno == EINTR) continue;
    return Status::FromErrno("rewrite", path, errno);
  }
  if (::fsync(fd) != 0) return Status::FromErrno("rewrite", path, errno);
  return Status();
}

ReplaceResult ReplaceFileContents(const ReplaceRequest& request,
                                  std::string_view bytes) {
  std::string target = request.path;
  if (char* real = ::realpath(request.path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat old {};
  const bool have_old = request.old_fd >= 0 ? ::fstat(request.old_fd, &old) == 0
                                            : ::stat(target.c_str(), &old) == 0;
  const bool fresh = !have_old && errno == ENOENT && request.may_be_missing &&
                     request.old_fd < 0;
  if (!have_old && !fresh) {
    return Failed(Status::FromErrno("examine", target, errno));
  }

  const std::string dir = DirPart(target);
  std::string prefix(1, '.');
  prefix.append(NamePart(target)).push_back('.');
  RemoveLeftoverTemps(dir, prefix);
  std::string temp = JoinPath(dir, prefix + std::string(kTempSuffix, 'X'));
  UniqueFd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (!out.valid()) {
    const int e = errno;
    Status why = Status::FromErrno("create a new file beside", target, e);
    if (DirectoryRefuses(e)) return InPlace(request, target, bytes, why);
    return Failed(why);
  }
  TempFileGuard guard(temp);
  int e = 0;
  if (fresh) {
    // mkstemp made it 0600; a file created by name would be readable as
    // the umask allows (a web server must read the page). One thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out.get(), 0666 & ~mask) != 0) {
      return Failed(Status::FromErrno("set the mode of", temp, errno));
    }
  } else if ((e = TakeOverRights(out.get(), old)) != 0) {
    out.Reset();
    ::unlink(temp.c_str());
    guard.Dismiss();
    return InPlace(
        request, target, bytes,
        Status::FromErrno("give the new file the group and mode of", target, e));
  }
  if (request.lock_new && !LockWholeFile(out.get(), /*exclusive=*/true, &e)) {
    return Failed(Status::FromErrno("lock the new file for", target, e));
  }
  if ((e = WriteAllAt(out.get(), bytes)) != 0) {
    return Failed(Status::FromErrno("write", temp, e));
  }
  if (::fsync(out.get()) != 0) {
    return Failed(Status::FromErrno("flush", temp, errno));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    e = errno;
    Status why = Status::FromErrno("rename the new contents over", target, e);
    if (!DirectoryRefuses(e)) return Failed(why);
    out.Reset();
    ::unlink(temp.c_str());
    guard.Dismiss();
    return InPlace(request, target, bytes, why);
  }
  guard.Dismiss();
  SyncDirectory(dir);
  ZBX_TRACE("%s replaced by a new file, %zu bytes", target.c_str(),
            bytes.size());
  ReplaceResult result;
  if (request.lock_new) result.new_file = std::move(out);
  return result;
}

}  // namespace kit
