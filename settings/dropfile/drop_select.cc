/*
 * Picks the drop file that describes the caller and reads it into DropFields. A path that names a
 * known kind is tried first; failing that, a table of names built for the node goes to the
 * directory search, whose hit comes back as an index into that table. The resulting DropChoice
 * carries the kind, which selects the reader, and the directory, which the EXITINFO.BBS case needs
 * to find its companion DORINFO1.DEF.
 */
#include "settings/dropfile/drop_select.h"

#include "kit/platform/path_parts.h"
#include "kit/platform/whole_file.h"
#include "od_platform.h"
#include "settings/dropfile/dorinfo_reader.h"
#include "settings/dropfile/dos_path.h"
#include "settings/dropfile/dropfile_search.h"
#include "settings/dropfile/exitinfo_reader.h"

namespace kit {
namespace {

// The names searched, in this order; the empty entry is the node's DORINFO.
constexpr std::string_view kSearchOrder[] = {
    "EXITINFO.BBS", "",           "DORINFO1.DEF", "CHAIN.TXT",
    "SFDOORS.DAT",  "DOOR.SYS",   "CALLINFO.BBS", "SFMAIN.DAT",
    "SFFILE.DAT",   "SFMESS.DAT", "SFSYSOP.DAT",  "DOOR32.SYS",
};
// These two index kSearchOrder and must follow any reordering of it, since the skip rule in
// ChooseDropFile compares positions, not names.
constexpr int kNodeDorInfoIndex = 1;
constexpr int kDorInfo1Index = 2;
// Drop files are a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxDropFileBytes = std::size_t{64} * 1024;

// Compares only the tail of the path, so directories in front need no splitting. The size test
// comes first because the subtraction would wrap for a path shorter than the pattern.
bool EndsInName(std::string_view path, std::string_view pattern) {
  return path.size() >= pattern.size() &&
         DropNameMatches(path.substr(path.size() - pattern.size()), pattern);
}

bool ReadWholeFile(const std::string& path, std::string* bytes,
                   std::string* err) {
  const od_platform::Status read =
      ReadRegularFile(path, bytes, kMaxDropFileBytes);
  if (read.ok()) return true;
  *err = path + ": " +
         (read.code() == od_platform::StatusCode::kTooLarge
              ? "too large for a drop file"
              : read.why());
  return false;
}

}  // namespace

std::string NodeDorInfoName(std::uint16_t node) {
  char c = '1';
  if (node <= 9) {
    c = static_cast<char>('0' + node);
  } else if (node <= 35) {
    // Node 12 gives 'A' + 2, so DORINFOC.DEF; node 40 falls through both tests and keeps the '1'.
    c = static_cast<char>('A' + node - 10);
  }
  return std::string("DORINFO") + c + ".DEF";
}

std::vector<DropTableEntry> DropNameTable(std::uint16_t node) {
  std::vector<DropTableEntry> table;
  for (std::string_view name : kSearchOrder) {
    std::string entry = name.empty() ? NodeDorInfoName(node) : std::string(name);
    // Every searched name has its kind's row.
    const DropKind kind = KindOfDropPath(entry).value_or(DropKind::kDorInfo);
    // The kind was looked up before this line because the move empties `entry`.
    table.push_back({std::move(entry), kind});
  }
  return table;
}

std::optional<DropKind> KindOfDropPath(std::string_view path) {
  for (const DropKindRow& row : DropKindRows()) {
    for (std::string_view name : row.names) {
      // Unused name slots are empty and have to be passed over, as every path ends in an empty
      // pattern. The first matching row wins, so row order matters.
      if (!name.empty() && EndsInName(path, name)) return row.kind;
    }
  }
  return std::nullopt;
}

std::optional<DropChoice> ChooseDropFile(const std::string& info_path,
                                         std::uint16_t node,
                                         const EnvFn& getenv_fn,
                                         DropChoiceTrace* trace) {
  if (!info_path.empty()) {
    FoundFile file;
    const std::optional<DropKind> kind = KindOfDropPath(info_path);
    if (trace != nullptr) trace->direct_tried = kind.has_value();
    // The kind is tested first, so a path without a drop-file ending, such as a plain directory,
    // is not looked up here and goes on to the search.
    const bool found =
        kind && FindRegularPath(od_platform::FromDosPath(info_path), &file);
    if (trace != nullptr && found) {
      trace->direct_found = true;
      trace->direct = file;
    }
    // A named file that exists but cannot be read does not end the choice: the directory search
    // below still runs.
    if (found && file.readable) {
      if (trace != nullptr) trace->direct_used = true;
      return DropChoice{*kind, file.path, DirPart(file.path)};
    }
  }
  const std::vector<DropTableEntry> table = DropNameTable(node);
  std::vector<std::string> names;
  names.reserve(table.size());
  for (const DropTableEntry& e : table) names.push_back(e.name);
  // The node's DORINFO file already stands for DORINFO1.DEF.
  const auto skip = [](int chosen, int candidate) {
    // Without this, a DORINFO1.DEF more than ten seconds newer would displace the DORINFO file
    // already chosen for this node.
    return chosen == kNodeDorInfoIndex && candidate == kDorInfo1Index;
  };
  const std::optional<DropSearchHit> hit =
      SearchDropDirectories(info_path, names, skip, getenv_fn,
                            trace != nullptr ? &trace->looks : nullptr);
  if (!hit) return std::nullopt;
  // `names` was filled from `table` in the same order, so the hit's index fits both.
  return DropChoice{table[static_cast<std::size_t>(hit->index)].kind,
                    hit->path, hit->dir};
}

bool ReadDropText(DropKind kind, std::string_view text, DropFields* out,
                  std::string* err) {
  return DropKindRowOf(kind).read(text, out, err);
}

bool ReadDropChoice(const DropChoice& choice, DropFields* out,
                    std::string* raw, std::string* err) {
  std::string bytes;
  if (!ReadWholeFile(choice.path, &bytes, err)) return false;
  // Every other kind is complete in one file; its bytes are handed over only after the reader has
  // accepted them.
  if (choice.kind != DropKind::kExitInfo) {
    if (!ReadDropText(choice.kind, bytes, out, err)) return false;
    *raw = std::move(bytes);
    return true;
  }
  // The caller's name and ANSI come from DORINFO1.DEF; the record adds
  // time left, security, screen length, screen clearing and AVATAR.
  DropFields exit_fields;
  if (!ReadExitInfo(bytes, &exit_fields, err)) return false;
  FoundFile dorinfo;
  std::string dorinfo_text;
  if (!FindRegularFile(choice.dir, "DORINFO1.DEF", &dorinfo)) {
    *err = JoinPath(choice.dir, "DORINFO1.DEF") + ": not found";
    return false;
  }
  if (!ReadWholeFile(dorinfo.path, &dorinfo_text, err)) return false;
  DropFields f;
  if (!ReadDorInfo(dorinfo_text, &f, err)) return false;
  // ReadDorInfo set the DORINFO kind. The write-back goes by this value, and must patch the
  // EXITINFO record held in `raw` rather than replace text lines.
  f.info_type = OD_DROP_EXITINFO;
  f.time_left = exit_fields.time_left;
  f.security = exit_fields.security;
  f.screen_length = exit_fields.screen_length;
  f.screen_clearing = exit_fields.screen_clearing;
  if (exit_fields.user_avatar) f.user_avatar = exit_fields.user_avatar;
  *out = std::move(f);
  *raw = std::move(bytes);
  return true;
}

}  // namespace kit
