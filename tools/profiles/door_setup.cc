/*
 * Sets up a door directory for one user, doing all its checks before it changes anything. Init
 * parses the arguments, settles the owner, reads every shipped file into memory and looks for
 * files already in the target; only then do MakeDir and WriteOwned create things and hand them to
 * the owner. Both report failure through a string that Init prints. A failure while writing ends
 * the run and leaves what was made up to then.
 */
#include "tools/profiles/door_setup.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "kit/platform/path_parts.h"
#include "kit/platform/unique_fd.h"
#include "kit/platform/whole_file.h"
#include "tools/profiles/profiles_cli.h"

namespace profiles_tool {
namespace {

// Init reads the files in this order and later writes contents[k] under kShipped[k], so both loops
// must walk the same list. profile.lst is kept out of it because --force replaces everything named
// here.
constexpr const char* kShipped[] = {"propen.ans", "profile.ans", "pr.ans",
                                    "prhelp.ans", "prline.ans", "prline2.ans",
                                    "door.cfg"};
constexpr mode_t kDirMode = 02775;  // setgid, group-writable
constexpr mode_t kFileMode = 0664;

struct Owner {
  std::string name;
  uid_t uid;
  gid_t gid;
};

// lstat looks at the name itself, so a symbolic link whose target is gone still counts as present.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Reads errno, so it has to be called straight after the call that failed, before another one can
// change it.
std::string Failure(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// Makes `path` hold `bytes`, with the door's mode and owner.
bool WriteOwned(const std::string& path, const std::string& bytes,
                const Owner& owner, std::string* why) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the
  // link's target is not overwritten. The mode given here applies only to a new file and is cut by
  // the umask, which is why fchmod sets it again below.
  kit::UniqueFd fd(::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          kFileMode));
  if (!fd.valid()) {
    *why = Failure("write", path);
    return false;
  }
  // write may take fewer bytes than asked, so the loop goes on from what is done; an interrupted
  // call is simply repeated.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = Failure("write", path);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchown(fd.get(), owner.uid, owner.gid) != 0 ||
      ::fchmod(fd.get(), kFileMode) != 0) {
    *why = Failure("give " + owner.name + " the file", path);
    return false;
  }
  return true;
}

// For "/srv/bbs/door" the loop makes "/srv" and "/srv/bbs", and the call after it makes the door
// directory. The search starts at 1 so that the leading slash does not yield an empty parent.
bool MakeDir(const std::string& dir, const Owner& owner, std::string* why) {
  // Parents as mkdir -p makes them; only DIR itself is the BBS user's.
  for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
       slash = dir.find('/', slash + 1)) {
    const std::string parent = dir.substr(0, slash);
    if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
      *why = Failure("make", parent);
      return false;
    }
  }
  if (::mkdir(dir.c_str(), kDirMode) != 0 && errno != EEXIST) {
    *why = Failure("make", dir);
    return false;
  }
  struct stat info {};
  // mkdir also reports EEXIST when a plain file has this name, so the type is checked before owner
  // and mode are changed.
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *why = dir + " is not a directory";
    return false;
  }
  // chown first: it may clear the setgid bit that chmod then sets.
  if (::chown(dir.c_str(), owner.uid, owner.gid) != 0 ||
      ::chmod(dir.c_str(), kDirMode) != 0) {
    *why = Failure("give " + owner.name + " the directory", dir);
    return false;
  }
  return true;
}

}  // namespace

const std::string& InstalledShareDir() {
  static const std::string kDir = ZBX_SHARE_DIR;
  return kDir;
}

int Init(Context& c, const std::vector<std::string>& args) {
  std::string dir, user, from = InstalledShareDir();
  bool force = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    // An option that comes last, without its value, fails this test and ends in the usage message,
    // as does a second directory.
    if ((args[k] == "--user" || args[k] == "--from") && k + 1 < args.size()) {
      (args[k] == "--user" ? user : from) = args[k + 1];
      ++k;
    } else if (args[k] == "--force") {
      force = true;
    } else if (dir.empty() && !args[k].starts_with("-")) {
      dir = args[k];
    } else {
      return Usage(c, "init takes DIR, --user USER, --from DIR and --force");
    }
  }
  if (dir.empty()) return Usage(c, "init needs the door DIR to make");
  dir = FromStartDir(c, dir);
  if (dir.front() != '/') {
    std::string cwd(4096, '\0');
    // The buffer is longer than the path, so c_str() is used to cut it at the NUL that getcwd
    // wrote.
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) {
      dir = kit::JoinPath(cwd.c_str(), dir);
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

  Owner owner{};
  // Root's own account would otherwise become the owner, so root has to name the user.
  if (user.empty() && ::geteuid() == 0) {
    c.err << "zbx-profiles: as root, name the user the BBS runs doors as: "
             "zbx-profiles init " << dir << " --user USER\n";
    return kExitUsage;
  }
  const passwd* pw = user.empty() ? ::getpwuid(::geteuid())
                                  : ::getpwnam(user.c_str());
  if (pw == nullptr) {
    c.err << "zbx-profiles: there is no user \"" << user << "\"\n";
    return kExitFailed;
  }
  // The fields are copied because the passwd record belongs to the C library, and a later lookup
  // may overwrite it.
  owner = {pw->pw_name, pw->pw_uid, pw->pw_gid};
  // Giving files to another user takes root's rights; a user who names their own account passes.
  if (::geteuid() != 0 && owner.uid != ::geteuid()) {
    c.err << "zbx-profiles: only root can make files for " << owner.name
          << "; run: sudo zbx-profiles init " << dir << " --user "
          << owner.name << "\n";
    return kExitFailed;
  }

  // Everything the package brings, read before anything is made.
  std::vector<std::string> contents;
  for (const char* name : kShipped) {
    std::string bytes;
    if (!kit::ReadRegularFile(kit::JoinPath(from, name), &bytes).ok()) {
      c.err << "zbx-profiles: cannot read " << kit::JoinPath(from, name)
            << "; name the folder that holds the screen files and door.cfg "
               "with --from DIR\n";
      return kExitFailed;
    }
    contents.push_back(std::move(bytes));
  }
  std::vector<std::string> present;
  for (const char* name : kShipped) {
    if (Exists(kit::JoinPath(dir, name))) present.push_back(name);
  }
  // Remembered from before the writing starts, because it decides further down whether an empty
  // store is made and what the closing message says.
  const bool has_store = Exists(kit::JoinPath(dir, kFile));
  if (has_store) present.push_back(kFile);
  if (!present.empty() && !force) {
    c.err << "zbx-profiles: " << dir << " already holds";
    for (const std::string& name : present) c.err << " " << name;
    c.err << "; nothing changed. --force replaces the screen files and "
             "door.cfg (profile.lst is always kept)\n";
    return kExitFailed;
  }

  std::string why;
  if (!MakeDir(dir, owner, &why)) {
    c.err << "zbx-profiles: " << why << "\n";
    return kExitFailed;
  }
  for (std::size_t k = 0; k < std::size(kShipped); ++k) {
    if (!WriteOwned(kit::JoinPath(dir, kShipped[k]), contents[k], owner, &why)) {
      c.err << "zbx-profiles: " << why << "\n";
      return kExitFailed;
    }
  }
  if (!has_store && !WriteOwned(kit::JoinPath(dir, kFile), "", owner, &why)) {
    c.err << "zbx-profiles: " << why << "\n";
    return kExitFailed;
  }
  c.out << "made " << dir << " for " << owner.name
        << " (group-writable, setgid): the screen files, door.cfg and "
        << (has_store ? "the existing profile.lst, kept" : "an empty profile.lst")
        << "\n";
  if (!Exists(kit::JoinPath(dir, "player.lst"))) {
    c.out << "next: copy the game's player.lst into " << dir
          << " (readable by " << owner.name << "), then check the set-up as "
          << owner.name << ": sudo -u " << owner.name << " zbx -CHECK ...\n";
  }
  return kExitOk;
}

}  // namespace profiles_tool
