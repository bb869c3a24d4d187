// DOS file names on Linux: names found whatever their case, "\" as a
// separator, drive letters dropped, the find-first of a normal file, and the
// current directory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "kit/platform/path_parts.h"
#include "kit/platform/regular_file.h"
#include "od_platform.h"

namespace od_platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Entries of `dir` whose names equal `name` without regard to case, in
// directory order. "." and ".." never match a DOS name.
std::vector<std::string> CaseMatches(const std::string& dir,
                                     const std::string& name) {
  std::vector<std::string> found;
  std::unique_ptr<DIR, DirCloser> stream(
      ::opendir(dir.empty() ? "." : dir.c_str()));
  if (!stream) return found;
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name == "." || entry_name == "..") continue;
    if (fixed_text::EqualIgnoringAsciiCase(entry_name, name)) {
      found.emplace_back(entry_name);
    }
  }
  return found;
}

}  // namespace

std::string FromDosPath(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') ||
       (dos_path[0] >= 'a' && dos_path[0] <= 'z'))) {
    dos_path.remove_prefix(2);
  }
  std::string path(dos_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string ResolveDosName(const std::string& dir, const std::string& name) {
  // Only the last component is matched without regard to case; the
  // directories on the way are taken as written.
  std::string full = kit::JoinPath(FromDosPath(dir), FromDosPath(name));
  const std::string parent = kit::DirPart(full);
  const std::string leaf = kit::NamePart(full);
  if (leaf.empty()) return full;
  struct stat info {};
  if (::lstat(full.c_str(), &info) == 0) return full;  // exact name first
  const std::vector<std::string> matches = CaseMatches(parent, leaf);
  if (matches.empty()) return full;
  // Two names differing only in case cannot both exist on DOS; take the
  // smallest so that every node picks the same one.
  std::string best = matches.front();
  for (const std::string& m : matches) {
    if (m < best) best = m;
  }
  return kit::JoinPath(parent, best);
}

bool FindNormalFile(const std::string& name) {
  const std::string full = FromDosPath(name);
  if (kit::IsRegularFile(full)) return true;
  const std::string parent = kit::DirPart(full);
  const std::string leaf = kit::NamePart(full);
  if (leaf.empty()) return false;
  for (const std::string& m : CaseMatches(parent, leaf)) {
    if (kit::IsRegularFile(kit::JoinPath(parent, m))) return true;
  }
  return false;
}

bool GetCurrentDir(std::string* dir) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      *dir = buffer;
      return true;
    }
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
}

bool ChangeDir(std::string_view dos_path) {
  const std::string path = FromDosPath(dos_path);
  if (path.empty()) return false;
  return ::chdir(path.c_str()) == 0;
}

}  // namespace od_platform
