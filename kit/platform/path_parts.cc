/*
 * Works on paths purely as text, except that the one-argument AbsolutePath asks for the current
 * directory before handing over to the two-argument form.
 */
#include "kit/platform/path_parts.h"

#include "od_platform.h"

namespace kit {

std::string DirPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string NamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  // A dir of "/" already ends in a slash, so "/" and "a" give "/a", not "//a".
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string AbsolutePath(std::string_view path, std::string_view from) {
  if (path.starts_with('/') || from.empty()) return std::string(path);
  while (path.starts_with("./")) path.remove_prefix(2);
  // Stripping has turned "./" and "././" into an empty path by now, so they mean the directory
  // itself, as "." does.
  if (path.empty() || path == ".") return std::string(from);
  return JoinPath(from, path);
}

std::string AbsolutePath(std::string_view path) {
  std::string cwd;
  if (path.starts_with('/') || !od_platform::GetCurrentDir(&cwd)) {
    return std::string(path);
  }
  return AbsolutePath(path, cwd);
}

}  // namespace kit
