/*
 * Cuts paths at their last slash and joins them again, by text alone, without asking the file
 * system.
 */
#include "kit/platform/path_parts.h"

namespace kit {

std::string DirPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  // An empty result would mean the current directory, so the root keeps its slash.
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
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace kit
