#include "settings/dropfile/dropfile_search.h"

#include <climits>
#include <cstdlib>

#include "kit/platform/path_parts.h"
#include "kit/platform/trace.h"
#include "od_platform.h"
#include "settings/dropfile/dos_path.h"

namespace kit {
namespace {

constexpr std::size_t kMaxDropPath = PATH_MAX - 1;
constexpr std::int64_t kNewerBy = 10;  // seconds
constexpr const char* kEnvDirs[] = {"RA", "QUICK", "PCB", "BBS"};

struct Choice {
  int index = -1;
  FoundFile file;
};

// Checks one directory in table order. False when none of the names is
// there; true when one is, with the choice (which may stay empty when none
// of the found files could be opened).
bool SearchOne(const std::string& dir, const std::vector<std::string>& names,
               const std::function<bool(int, int)>& skip, Choice* choice,
               DropSearchLook* look) {
  bool any_found = false;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const bool skipped = skip && skip(choice->index, i);
    if (skipped && look == nullptr) continue;
    if (JoinPath(dir, names[i]).size() > kMaxDropPath) continue;
    FoundFile file;
    if (!FindRegularFile(dir, names[i], &file)) continue;
    if (look != nullptr) look->found.push_back({i, file, skipped});
    if (skipped) continue;
    any_found = true;
    if (!file.readable) continue;
    if (choice->index < 0 || file.mtime > choice->file.mtime + kNewerBy) {
      choice->index = i;
      choice->file = file;
    }
  }
  return any_found;
}

}  // namespace

std::optional<DropSearchHit> SearchDropDirectories(
    const std::string& info_path, const std::vector<std::string>& names,
    const std::function<bool(int chosen, int candidate)>& skip,
    const std::function<const char*(const char*)>& getenv_fn,
    std::vector<DropSearchLook>* trace) {
  std::vector<std::pair<std::string, std::string>> dirs;  // dir, source
  if (!info_path.empty()) {
    dirs.emplace_back(od_platform::FromDosPath(info_path), "info_path");
  }
  dirs.emplace_back("./", "current directory");
  for (const char* var : kEnvDirs) {
    const char* value = getenv_fn ? getenv_fn(var) : std::getenv(var);
    if (value != nullptr) {
      dirs.emplace_back(od_platform::FromDosPath(value), std::string("$") + var);
    }
  }
  for (const auto& [dir, source] : dirs) {
    Choice choice;
    DropSearchLook* look = nullptr;
    if (trace != nullptr) {
      trace->push_back(DropSearchLook{dir, source, {}});
      look = &trace->back();
    }
    if (!SearchOne(dir, names, skip, &choice, look)) {
      ZBX_TRACE("no drop file in %s (%s)", dir.c_str(), source.c_str());
      continue;
    }
    if (choice.index >= 0) {
      ZBX_TRACE("%s found in %s (%s)", choice.file.path.c_str(), dir.c_str(),
                source.c_str());
    } else {
      ZBX_TRACE("a drop file in %s (%s) could not be opened", dir.c_str(),
                source.c_str());
    }
    // The first directory holding any of the names decides, even when none
    // of them could be opened there: a stale file elsewhere may describe
    // another caller.
    if (choice.index < 0) return std::nullopt;
    return DropSearchHit{choice.index, choice.file.path, dir};
  }
  return std::nullopt;
}

}  // namespace kit
