// Files shared between nodes: open-file-description locks stand in for the
// DOS sharing modes. Unlike classic fcntl locks these belong to the open
// file, so two opens in one process conflict, and closing another
// descriptor of the same file drops nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "kit/platform/file_replace.h"
#include "kit/platform/path_parts.h"
#include "kit/platform/unique_fd.h"
#include "kit/platform/whole_file.h"
#include "kit/platform/whole_lock.h"
#include "od_platform.h"

namespace od_platform {
namespace {

// A save elsewhere may replace the file between our open and our lock; each
// such race costs one reopen. Past this many in a row the attempt counts as
// replaced, and the caller's retry loop decides how long to keep trying.
constexpr int kMaxReopens = 8;

// On a network file system the handle of a file that another machine
// renamed a new one over answers ESTALE, or ENOENT (GlusterFS), and the
// name may look missing for a moment: all mean the file was replaced. A
// file we hold open that is "missing" can only have been replaced.
bool IsStale(int err) { return err == ESTALE; }
bool IsGone(int err) { return err == ESTALE || err == ENOENT; }

// What the verify looks at, fetched from the file system itself rather
// than from this machine's attribute cache (AT_STATX_FORCE_SYNC: network
// and FUSE file systems ask their server; local ones answer as ever).
struct Identity {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t size = 0;
  std::uint32_t links = 0;
};

bool Fetch(int dir_fd, const char* path, int flags, Identity* out) {
  struct statx info {};
  if (::statx(dir_fd, path, flags | AT_STATX_FORCE_SYNC,
              STATX_INO | STATX_SIZE | STATX_NLINK, &info) != 0) {
    return false;
  }
  out->dev = (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
  out->ino = info.stx_ino;
  out->size = info.stx_size;
  out->links = info.stx_nlink;
  return true;
}

// The locked file is the one the name points to: still linked (a file
// renamed over has no links left, even where a stale cache still gives its
// name), the same file, and of the same size.
bool SameFile(const Identity& held, const Identity& named) {
  return held.links > 0 && held.dev == named.dev && held.ino == named.ino &&
         held.size == named.size;
}

// A file that a save has renamed a new one over is marked before its lock
// goes. Where a network file system's cache still gives the old file for
// the name, the next node to lock it sees the mark and opens again. Where
// the file system keeps no user attributes, the verify above is all there is.
constexpr char kReplacedMark[] = "user.zbx.replaced";

void MarkReplaced(int fd) {
  ::fsetxattr(fd, kReplacedMark, "1", 1, 0);
}

bool IsMarkedReplaced(int fd) {
  char value = 0;
  return ::fgetxattr(fd, kReplacedMark, &value, 1) >= 0;
}

// LockedFile::ReadAll into either kind of buffer.
template <typename Buffer>
Status ReadLocked(int fd, const std::string& path, Buffer* bytes) {
  bytes->clear();
  if (fd < 0) {
    return {StatusCode::kFailed, "", "cannot read a file that is not open"};
  }
  // A handle gone stale, or "missing" while we hold it open: replaced.
  const auto failed = [&path](int err) {
    Status status = Status::FromErrno("read", path, err);
    if (!IsGone(err)) return status;
    return Status(StatusCode::kReplaced, status.what(), status.why(), err);
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(errno);
  if (const Status read = kit::ReadWholeFd(fd, path, bytes); !read.ok()) {
    return failed(read.error());
  }
  // Nobody writes a file while we hold its lock; another length means this
  // machine read through a cache that had not caught up with the file.
  if (bytes->size() != static_cast<std::size_t>(info.st_size)) {
    return {StatusCode::kReplaced, path, "read to another length than it has",
            ESTALE};
  }
  return Status();
}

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

Status LockedFile::Open(const std::string& name, LockMode mode,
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
    if (!fd.valid()) {
      // Missing after an earlier attempt saw it: renamed over meanwhile.
      if (IsStale(errno) || (errno == ENOENT && attempt > 0)) continue;
      Status failed = Status::FromErrno("open", path, errno);
      // A link to nothing is no missing file: creating it would write
      // wherever the link points, and waiting would not make it resolve.
      struct stat link {};
      if (failed.code() == StatusCode::kNotFound && failed.error() == ENOENT &&
          ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return {StatusCode::kFailed, failed.what(), failed.why(),
                failed.error()};
      }
      return failed;
    }
    struct stat held {};
    if (::fstat(fd.get(), &held) != 0) {
      if (IsGone(errno)) continue;
      return Status::FromErrno("examine", path, errno);
    }
    if (!S_ISREG(held.st_mode)) {
      return {StatusCode::kNotRegular, path, "not a regular file"};
    }
    int err = 0;
    if (!kit::LockWholeFile(fd.get(), mode == LockMode::kExclusive, &err)) {
      if (IsGone(err)) continue;
      return Status::LockFailure(path, err);
    }
    // Lock, then verify: a save renames a new file over the name, so the
    // file we locked may already be the unlinked old one. Both are asked
    // of the file system now that the lock holds.
    Identity locked, named;
    if (!Fetch(fd.get(), "", AT_EMPTY_PATH, &locked) ||
        !Fetch(AT_FDCWD, path.c_str(), 0, &named)) {
      if (IsGone(errno)) continue;
      return Status::FromErrno("examine", path, errno);
    }
    if (!SameFile(locked, named) || IsMarkedReplaced(fd.get())) continue;
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    out->fd_ = fd.Release();
    out->path_ = path;
    return Status();
  }
  return {StatusCode::kReplaced, path,
          "replaced by another save on every attempt", ESTALE};
}

Status LockedFile::CreateIfMissing(const std::string& name, bool* existed) {
  // A name that exists in another case is the same DOS file.
  const std::string path = ResolveDosName("", name);
  kit::UniqueFd fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  const int err = fd.valid() ? 0 : errno;
  if (existed != nullptr) *existed = err == EEXIST;
  if (err == 0 || err == EEXIST) return Status();
  return Status::FromErrno("create", path, err);
}

Status LockedFile::ReadAll(std::string* bytes) const {
  return ReadLocked(fd_, path_, bytes);
}

Status LockedFile::ReadAll(FileBytes* bytes) const {
  return ReadLocked(fd_, path_, bytes);
}

Status LockedFile::ReplaceContents(std::string_view bytes, Status* in_place) {
  if (fd_ < 0) {
    return {StatusCode::kFailed, "", "cannot replace a file that is not open"};
  }
  const int access = ::fcntl(fd_, F_GETFL);
  if (access < 0 || (access & O_ACCMODE) != O_RDWR) {
    return {StatusCode::kFailed, "cannot replace " + path_,
            "it is not held for writing"};
  }
  kit::ReplaceRequest request;
  request.path = path_;
  request.old_fd = fd_;  // the in-place path writes under our lock
  request.lock_new = true;
  kit::ReplaceResult result = kit::ReplaceFileContents(request, bytes);
  if (result.status.ok() && result.new_file.valid()) {
    MarkReplaced(fd_);
    ::close(fd_);  // releases the old, now unlinked, file
    fd_ = result.new_file.Release();
  }
  if (in_place != nullptr) *in_place = std::move(result.in_place);
  return std::move(result.status);
}

}  // namespace od_platform
