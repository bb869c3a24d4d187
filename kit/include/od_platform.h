// Stand-ins for the operating-system services a door relies on: files shared
// between nodes (open with sharing locks), find-first of a normal file, and
// the current directory. DOS names: a name finds its file whatever the case
// of its letters; "\" and "/" both separate; a drive letter is dropped.
#ifndef ZBX_KIT_INCLUDE_OD_PLATFORM_H_
#define ZBX_KIT_INCLUDE_OD_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "od_file_bytes.h"
#include "od_status.h"

namespace od_platform {

// Time source and sleeper, so that retries and limits can be tested fast.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowSeconds() const = 0;  // calendar time
  virtual std::int64_t NowMillis() const = 0;   // monotonic
  // NowMillis() or up to a few milliseconds behind it, for a check made
  // after every record of a large file: cheaper to read.
  virtual std::int64_t RoughMillis() const { return NowMillis(); }
  virtual void SleepMillis(int millis) = 0;
};
Clock& SystemClock();

enum class LockMode { kShared, kExclusive };

// An open file that holds an open-file-description lock (F_OFD_SETLK) on its
// whole length: shared for reading, exclusive for writing. Opening never
// truncates. The lock goes when the object is destroyed or closed.
class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // One attempt, no wait. kBusy: another open file holds a conflicting
  // lock. kNotFound: no such file. kNotRegular: a directory, FIFO or device
  // under the name. After locking, checks that the name still names the
  // locked file, of the same size (a save may have replaced it, and a
  // network file system's caches may lag), and tries again with the new
  // one a bounded number of times; kReplaced past that, and when a network
  // file system answers ESTALE.
  static Status Open(const std::string& name, LockMode mode, LockedFile* out);

  // Creates `name` empty if it does not exist; never empties an existing one.
  // `existed` (when given) tells whether the name was there already: the
  // file system itself says so, even where this machine's cached view of
  // the name says it is missing. Ok when the file is there now.
  static Status CreateIfMissing(const std::string& name,
                                bool* existed = nullptr);

  bool is_open() const { return fd_ >= 0; }
  // The whole file from its start, into `bytes` (its capacity is reused).
  // kReplaced: the file went stale, or read to another length than it has.
  Status ReadAll(std::string* bytes) const;
  Status ReadAll(FileBytes* bytes) const;
  // Exclusive lock only: writes `bytes` to a new file in the same
  // directory with the old one's mode and group (and owner where
  // permitted), flushes it to disk and renames it over the name, so a crash
  // at any moment leaves the old file or the new one; the lock moves to the
  // new file. Where that cannot be done, the old file is rewritten in place
  // under the lock, not atomically: `in_place` (when given) then says why,
  // and stays ok after an atomic replace. Temporary files that killed
  // saves left behind are removed first. On failure nothing changed,
  // unless an in-place write failed halfway.
  Status ReplaceContents(std::string_view bytes, Status* in_place = nullptr);
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

// Why `name` (current directory) could not be opened, as a sentence that
// names it and says what a sysop can act on: "NAME is a symbolic link to
// \"T\", which does not exist", "NAME is not a regular file (a FIFO)",
// "NAME is in a directory that has been removed", else "cannot open NAME:
// <failed's why>". Looks at the name as it is now.
std::string DescribeOpenProblem(const std::string& name, const Status& failed);

// Retries Open while the clock's whole seconds are not later than
// start + wait_seconds (10 gives 10 to 11 seconds), calling `between` after
// every denied or replaced attempt and sleeping a pause that grows from
// about 1 ms to 50 ms. kBusy when the wait ends; any status other than
// kBusy and kReplaced returns at once.
Status OpenWithRetry(const std::string& name, LockMode mode,
                     std::int32_t wait_seconds, Clock& clock,
                     const std::function<void()>& between, LockedFile* out);

// The path of `name` in `dir` ("" = current directory) as it exists on disk,
// matched without regard to case; the name as given when nothing matches.
std::string ResolveDosName(const std::string& dir, const std::string& name);

// Find-first stand-in: a regular file named `name` (any case) exists in the
// current directory. Directories and other kinds never match.
bool FindNormalFile(const std::string& name);

// A DOS path as a Linux one: "\" becomes "/", a leading drive letter and
// colon are dropped.
std::string FromDosPath(std::string_view dos_path);

bool GetCurrentDir(std::string* dir);
bool ChangeDir(std::string_view dos_path);

}  // namespace od_platform

#endif  // ZBX_KIT_INCLUDE_OD_PLATFORM_H_
