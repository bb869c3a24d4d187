/*
 * Tries with real system calls whether the running user can write what a door run writes, and
 * turns the outcomes into findings for a report. CheckWriteAccess takes the door directory and
 * profile.lst first and the log last, and an empty path skips its part. The helpers return a
 * Status whose why() text goes into both the short line and the longer problem or warning. A
 * finding with neither problem nor warning is a success.
 */
#include "kit/session/setup_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kit/platform/path_parts.h"
#include "od_platform.h"

namespace kit {
namespace {

using od_platform::Status;

// Makes a temporary file in `dir`, renames it and removes it; why not.
Status TryCreateAndRename(const std::string& dir) {
  // mkstemp() fills in the X's in place, so it needs this writable copy. A name such as
  // .zbx-check-Ab12Cd is then renamed to .zbx-check-Ab12Cd.new.
  std::string name = JoinPath(dir, ".zbx-check-XXXXXX");
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Status::FromErrno("make a file in", dir, errno);
  ::close(fd);
  const std::string renamed = name + ".new";
  Status made;
  if (::rename(name.c_str(), renamed.c_str()) != 0) {
    // Takes errno before the unlink() below can overwrite it.
    made = Status::FromErrno("rename a file in", dir, errno);
    ::unlink(name.c_str());
  } else {
    ::unlink(renamed.c_str());
  }
  return made;
}

// Whether this user may read and write `path`; why not.
Status WriteAccess(const std::string& path) {
  // AT_EACCESS tests the effective user, whose rights open() would use; plain access() tests the
  // real one. Both reading and writing must be allowed.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
    return Status();
  }
  return Status::FromErrno("write", path, errno);
}

std::string Fix(const std::string& user, const std::string& path) {
  return "give " + user + " write access (chown " + user + " " + path +
         ", or chgrp the BBS's group and chmod g+w)";
}

}  // namespace

std::vector<AccessFinding> CheckWriteAccess(const std::string& door_dir,
                                            const std::string& log_path,
                                            const std::string& user) {
  std::vector<AccessFinding> out;
  if (!door_dir.empty()) {
    const Status error = TryCreateAndRename(door_dir);
    const std::string store = od_platform::ResolveDosName(door_dir, "profile.lst");
    const bool store_there = ::access(store.c_str(), F_OK) == 0;
    // A store that is not there counts as no error here, so the branches below test store_there as
    // well.
    const Status store_error = store_there ? WriteAccess(store) : Status();
    // Three outcomes: the directory works; it refuses but profile.lst itself is writable, which is
    // only a warning; or neither way works, which is a problem. For an ordinary user, a directory
    // of mode 0555 holding a writable profile.lst gives the warning.
    if (error.ok()) {
      out.push_back({"door directory: a file can be made and renamed there", {}, {}});
    } else if (store_there && store_error.ok()) {
      // The save falls back to writing the file in place.
      out.push_back({std::string("door directory: no new file can be made "
                                 "and renamed there (") +
                         error.why() + ")",
                     {},
                     "the door directory " + door_dir + " does not let " +
                         user + " make and rename a file (" +
                         error.why() +
                         "), so saves rewrite profile.lst in place, which a "
                         "crash can tear; " + Fix(user, door_dir)});
    } else {
      out.push_back({std::string("door directory: no new file can be made "
                                 "and renamed there (") +
                         error.why() + ")",
                     "the door directory " + door_dir + " does not let " + user +
                         " make and rename a file (" + error.why() +
                         "), which every save of profile.lst does; " +
                         Fix(user, door_dir),
                     {}});
    }
    if (!store_there) {
      out.push_back({"profile.lst: not there yet, made by the first save", {}, {}});
    } else if (store_error.ok()) {
      out.push_back({"profile.lst: can be read and written", {}, {}});
    } else {
      // Can come on top of the directory's problem above, since directory and file may each need
      // their own change of rights.
      out.push_back({std::string("profile.lst: cannot be written (") +
                         store_error.why() + ")",
                     store + " cannot be written by " + user + " (" +
                         store_error.why() +
                         "), so every caller's save fails; " + Fix(user, store),
                     {}});
    }
  }
  if (log_path.empty()) return out;
  const std::string name = NamePart(log_path);
  Status error;
  if (::access(log_path.c_str(), F_OK) == 0) {
    error = WriteAccess(log_path);
    if (error.ok()) out.push_back({name + ": can be written", {}, {}});
  } else {
    // A missing log is judged by its directory, an existing one by its own rights.
    error = TryCreateAndRename(DirPart(log_path));
    if (error.ok()) out.push_back({name + ": not there yet, can be made", {}, {}});
  }
  if (!error.ok()) {
    // Serves both log cases, so existence is asked again to point the advice at the log or at its
    // directory.
    out.push_back({name + ": cannot be written or made (" +
                       error.why() + ")",
                   log_path + " cannot be written or made by " + user + " (" +
                       error.why() +
                       "), so nothing of the door's runs is recorded; " +
                       Fix(user, ::access(log_path.c_str(), F_OK) == 0
                                     ? log_path
                                     : DirPart(log_path)),
                   {}});
  }
  return out;
}

}  // namespace kit
