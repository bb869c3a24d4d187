// Files shared between nodes: open-file-description locks stand in for the
// DOS sharing modes. Unlike classic fcntl locks these belong to the open
// file, so two opens in one process conflict, and closing another
// descriptor of the same file drops nothing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "kit/platform/path_parts.h"
#include "kit/platform/posix_status.h"
#include "kit/platform/unique_fd.h"
#include "kit/platform/whole_file.h"
#include "od_platform.h"

namespace od_platform {
namespace {

// A save elsewhere may replace the file between our open and our lock; each
// such race costs one reopen. Past this many in a row the attempt counts as
// denied, and the caller's retry loop decides how long to keep trying.
constexpr int kMaxReopens = 8;

// Sets a lock on the whole file, now or never (no waiting).
bool LockWhole(int fd, LockMode mode, int* err) {
  struct flock lock {};
  lock.l_type = mode == LockMode::kShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however the file grows
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
  *err = errno;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteAll(int fd, std::string_view bytes, int* err) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable. The new contents are already on disk, so
// a failure here is not worth undoing a finished replace for.
void SyncDirectory(const std::string& dir) {
  kit::UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Removes a temporary file unless the replace got as far as renaming it.
// Temporary files of saves that were killed before their rename. Only a
// holder of the exclusive lock makes one, so while we hold it every other
// one is left over and can go.
void RemoveLeftoverTemps(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  constexpr std::size_t kSuffix = 6;  // mkstemp's XXXXXX
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + kSuffix && name.starts_with(prefix)) {
      ::unlink(kit::JoinPath(dir, std::string(name)).c_str());
    }
  }
  ::closedir(d);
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

}  // namespace

LockedFile::~LockedFile() { Close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

void LockedFile::Close() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the open file
  fd_ = -1;
  path_.clear();
}

OpenStatus LockedFile::Open(const std::string& name, LockMode mode,
                            LockedFile* out) {
  out->Close();
  // Kept absolute, so that a later change of directory cannot send the
  // replace of this file somewhere else.
  std::string path = ResolveDosName("", name);
  std::string cwd;
  if (!path.empty() && path.front() != '/' && GetCurrentDir(&cwd)) {
    path = kit::JoinPath(cwd, path);
  }
  // O_NONBLOCK: a FIFO planted under the name must not hang the door; it is
  // refused below as not a regular file. Nothing is ever truncated here.
  const int flags = (mode == LockMode::kShared ? O_RDONLY : O_RDWR) |
                    O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (int attempt = 0; attempt < kMaxReopens; ++attempt) {
    kit::UniqueFd fd(::open(path.c_str(), flags));
    if (!fd.valid()) return kit::OpenStatusFromErrno(errno);
    struct stat held {};
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) {
      return OpenStatus::kFailed;
    }
    int err = 0;
    if (!LockWhole(fd.get(), mode, &err)) {
      return kit::IsLockConflict(err) ? OpenStatus::kDenied
                                      : OpenStatus::kFailed;
    }
    // Lock, then verify: a save renames a new file over the name, so the
    // file we locked may already be the unlinked old one.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
      if (errno == ENOENT) continue;  // the next open reports it missing
      return OpenStatus::kFailed;
    }
    if (!SameFile(held, named)) continue;
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    out->fd_ = fd.Release();
    out->path_ = path;
    return OpenStatus::kOk;
  }
  return OpenStatus::kDenied;
}

bool LockedFile::CreateIfMissing(const std::string& name) {
  // A name that exists in another case is the same DOS file.
  const std::string path = ResolveDosName("", name);
  kit::UniqueFd fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.valid()) return true;
  return errno == EEXIST;
}

bool LockedFile::ReadAll(std::string* bytes) const {
  bytes->clear();
  if (fd_ < 0) return false;
  return kit::ReadWholeFd(fd_, bytes) == kit::ReadFileStatus::kRead;
}

bool LockedFile::ReplaceContents(std::string_view bytes, std::string* err) {
  if (fd_ < 0) {
    *err = "cannot replace a file that is not open";
    return false;
  }
  const int access = ::fcntl(fd_, F_GETFL);
  struct stat held {};
  if (access < 0 || (access & O_ACCMODE) != O_RDWR ||
      ::fstat(fd_, &held) != 0) {
    *err = "cannot replace " + path_ + ": it is not held for writing";
    return false;
  }
  // Through a link to a shared file, the file itself is replaced, not the
  // link: every node that links it must go on seeing one store.
  std::string target = path_;
  if (char* real = ::realpath(path_.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  const std::string dir = kit::DirPart(target);
  std::string prefix(1, '.');
  prefix.append(kit::NamePart(target)).push_back('.');
  RemoveLeftoverTemps(dir, prefix);
  std::string temp = kit::JoinPath(dir, prefix + "XXXXXX");
  kit::UniqueFd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (!out.valid()) {
    *err = kit::ErrnoMessage("create a temporary file for", path_, errno);
    return false;
  }
  TempFileGuard guard(temp);
  // mkstemp makes the file private; the replacement keeps the old rights
  // so that the other nodes can still open it.
  ::fchmod(out.get(), held.st_mode & 07777);
  int e = 0;
  // The new file is locked before its name appears, so the hold on the
  // file under the name never lapses during the swap.
  if (!LockWhole(out.get(), LockMode::kExclusive, &e)) {
    *err = kit::ErrnoMessage("lock the temporary file for", path_, e);
    return false;
  }
  if (!WriteAll(out.get(), bytes, &e)) {
    *err = kit::ErrnoMessage("write", temp, e);
    return false;
  }
  if (::fsync(out.get()) != 0) {
    *err = kit::ErrnoMessage("flush", temp, errno);
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    *err = kit::ErrnoMessage("rename the new contents over", path_, errno);
    return false;
  }
  guard.Dismiss();
  SyncDirectory(dir);
  ::close(fd_);  // releases the old, now unlinked, file
  fd_ = out.Release();
  return true;
}

}  // namespace od_platform
