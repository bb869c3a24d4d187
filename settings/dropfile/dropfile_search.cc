#include "settings/dropfile/dropfile_search.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "fixed_text.h"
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

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Whether `name` has the form DORINFOx.DEF, any case.
bool IsDorInfoName(std::string_view name) {
  return name.size() == 12 &&
         fixed_text::EqualIgnoringAsciiCase(name.substr(0, 7), "DORINFO") &&
         fixed_text::EqualIgnoringAsciiCase(name.substr(8), ".DEF");
}

// The entries of `dir` for each of `names`, in one pass over the directory:
// per name, the exact spelling when it is there, else the smallest of the
// spellings that differ only in case (what every node would pick). An
// empty string where the directory has none. False, with *error, when the
// directory cannot be read.
bool ReadDirOnce(const std::string& dir, const std::vector<std::string>& names,
                 std::vector<std::string>* picks, DropSearchLook* look,
                 od_platform::Status* error) {
  picks->assign(names.size(), std::string());
  std::vector<bool> exact(names.size(), false);
  std::unique_ptr<DIR, DirCloser> stream(
      ::opendir(dir.empty() ? "." : dir.c_str()));
  if (!stream) {
    *error = od_platform::Status::FromErrno("read the directory",
                                            dir.empty() ? "." : dir, errno);
    return false;
  }
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view entry_name(entry->d_name);
    bool named = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (exact[i] || !fixed_text::EqualIgnoringAsciiCase(entry_name, names[i])) {
        continue;
      }
      named = true;
      std::string& pick = (*picks)[i];
      if (entry_name == names[i]) {
        exact[i] = true;
        pick = entry_name;
      } else if (pick.empty() || entry_name < pick) {
        pick = entry_name;
      }
    }
    if (!named && look != nullptr && IsDorInfoName(entry_name)) {
      look->other_dorinfo.emplace_back(entry_name);
    }
  }
  return true;
}

// Checks one directory in table order. False when none of the names is
// there; true when one is, with the choice (which may stay empty when none
// of the found files could be opened).
bool SearchOne(const std::string& dir, const std::vector<std::string>& names,
               const std::function<bool(int, int)>& skip, Choice* choice,
               DropSearchLook* look) {
  std::vector<std::string> picks;
  od_platform::Status error;
  if (!ReadDirOnce(dir, names, &picks, look, &error)) {
    if (look != nullptr) look->dir_status = std::move(error);
    return false;
  }
  const std::string parent = DirPart(JoinPath(dir, "x"));
  bool any_found = false;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const std::string& pick = picks[static_cast<std::size_t>(i)];
    if (pick.empty()) continue;
    const bool skipped = skip && skip(choice->index, i);
    if (skipped && look == nullptr) continue;
    if (JoinPath(dir, names[i]).size() > kMaxDropPath) continue;
    FoundFile file;
    const std::string path =
        pick == names[i] ? JoinPath(dir, pick) : JoinPath(parent, pick);
    // The node's DORINFO and DORINFO1.DEF may be one file: looked at once.
    const DropSearchLook::Entry* same = nullptr;
    if (look != nullptr) {
      for (const auto& e : look->found) {
        if (e.file.path == path) same = &e;
      }
    }
    if (same != nullptr) {
      file = same->file;
    } else if (!StatRegularFile(path, &file)) {
      continue;
    }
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
      trace->push_back(DropSearchLook{dir, source, {}, {}, {}});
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
