#include "settings/dropfile/drop_select.h"

#include <fstream>
#include <sstream>

#include "fixed_text.h"
#include "settings/dropfile/callinfo_reader.h"
#include "settings/dropfile/chain_reader.h"
#include "settings/dropfile/dorinfo_reader.h"
#include "settings/dropfile/door32_reader.h"
#include "settings/dropfile/doorsys_reader.h"
#include "settings/dropfile/dos_path.h"
#include "settings/dropfile/dropfile_search.h"
#include "settings/dropfile/exitinfo_reader.h"
#include "settings/dropfile/sfdoors_reader.h"

namespace kit {
namespace {

constexpr int kNodeDorInfoIndex = 1;
constexpr int kDorInfo1Index = 2;
// Drop files are a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxDropFileBytes = 64 * 1024;

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         fixed_text::EqualIgnoringAsciiCase(
             text.substr(text.size() - suffix.size()), suffix);
}

bool ReadWholeFile(const std::string& path, std::string* bytes,
                   std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = path + ": cannot be opened";
    return false;
  }
  std::string data(kMaxDropFileBytes + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.bad()) {
    *err = path + ": read error";
    return false;
  }
  data.resize(static_cast<std::size_t>(in.gcount()));
  if (data.size() > kMaxDropFileBytes) {
    *err = path + ": too large for a drop file";
    return false;
  }
  *bytes = std::move(data);
  return true;
}

}  // namespace

std::string NodeDorInfoName(std::uint16_t node) {
  char c = '1';
  if (node <= 9) {
    c = static_cast<char>('0' + node);
  } else if (node <= 35) {
    c = static_cast<char>('A' + node - 10);
  }
  return std::string("DORINFO") + c + ".DEF";
}

std::vector<DropTableEntry> DropNameTable(std::uint16_t node) {
  return {
      {"EXITINFO.BBS", DropKind::kExitInfo},
      {NodeDorInfoName(node), DropKind::kDorInfo},
      {"DORINFO1.DEF", DropKind::kDorInfo},
      {"CHAIN.TXT", DropKind::kChain},
      {"SFDOORS.DAT", DropKind::kSfDoors},
      {"DOOR.SYS", DropKind::kDoorSys},
      {"CALLINFO.BBS", DropKind::kCallInfo},
      {"SFMAIN.DAT", DropKind::kSfDoors},
      {"SFFILE.DAT", DropKind::kSfDoors},
      {"SFMESS.DAT", DropKind::kSfDoors},
      {"SFSYSOP.DAT", DropKind::kSfDoors},
      {"DOOR32.SYS", DropKind::kDoor32},
  };
}

std::optional<DropKind> KindOfDropPath(std::string_view path) {
  constexpr std::string_view kDorInfo = "DORINFO?.DEF";
  if (path.size() >= kDorInfo.size()) {
    const std::string_view tail = path.substr(path.size() - kDorInfo.size());
    if (fixed_text::EqualIgnoringAsciiCase(tail.substr(0, 7), "DORINFO") &&
        fixed_text::EqualIgnoringAsciiCase(tail.substr(8), ".DEF")) {
      return DropKind::kDorInfo;
    }
  }
  for (const DropTableEntry& e : DropNameTable(1)) {
    if (EndsWithIgnoringCase(path, e.name)) return e.kind;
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
    if (kind && FindRegularPath(LocalDropPath(info_path), &file) &&
        file.readable) {
      if (trace != nullptr) trace->direct_used = true;
      return DropChoice{*kind, file.path, DropPathDirectory(file.path)};
    }
  }
  const std::vector<DropTableEntry> table = DropNameTable(node);
  std::vector<std::string> names;
  for (const DropTableEntry& e : table) names.push_back(e.name);
  // The node's DORINFO file already stands for DORINFO1.DEF.
  const auto skip = [](int chosen, int candidate) {
    return chosen == kNodeDorInfoIndex && candidate == kDorInfo1Index;
  };
  const std::optional<DropSearchHit> hit =
      SearchDropDirectories(info_path, names, skip, getenv_fn,
                            trace != nullptr ? &trace->looks : nullptr);
  if (!hit) return std::nullopt;
  return DropChoice{table[static_cast<std::size_t>(hit->index)].kind,
                    hit->path, hit->dir};
}

bool ReadDropText(DropKind kind, std::string_view text, DropFields* out,
                  std::string* err) {
  switch (kind) {
    case DropKind::kExitInfo: return ReadExitInfo(text, out, err);
    case DropKind::kDorInfo: return ReadDorInfo(text, out, err);
    case DropKind::kChain: return ReadChainTxt(text, out, err);
    case DropKind::kSfDoors: return ReadSfDoors(text, out, err);
    case DropKind::kDoorSys: return ReadDoorSys(text, out, err);
    case DropKind::kCallInfo: return ReadCallInfo(text, out, err);
    case DropKind::kDoor32: return ReadDoor32(text, out, err);
  }
  return false;
}

bool ReadDropChoice(const DropChoice& choice, DropFields* out,
                    std::string* raw, std::string* err) {
  std::string bytes;
  if (!ReadWholeFile(choice.path, &bytes, err)) return false;
  if (choice.kind != DropKind::kExitInfo) {
    if (!ReadDropText(choice.kind, bytes, out, err)) return false;
    *raw = std::move(bytes);
    return true;
  }
  // The caller's name and ANSI come from DORINFO1.DEF; the record adds
  // time left, security, screen length and AVATAR.
  DropFields exit_fields;
  if (!ReadExitInfo(bytes, &exit_fields, err)) return false;
  FoundFile dorinfo;
  std::string dorinfo_text;
  if (!FindRegularFile(choice.dir, "DORINFO1.DEF", &dorinfo)) {
    *err = JoinDropPath(choice.dir, "DORINFO1.DEF") + ": not found";
    return false;
  }
  if (!ReadWholeFile(dorinfo.path, &dorinfo_text, err)) return false;
  DropFields f;
  if (!ReadDorInfo(dorinfo_text, &f, err)) return false;
  f.info_type = OD_DROP_EXITINFO;
  f.time_left = exit_fields.time_left;
  f.security = exit_fields.security;
  f.screen_length = exit_fields.screen_length;
  if (exit_fields.user_avatar) f.user_avatar = exit_fields.user_avatar;
  *out = std::move(f);
  *raw = std::move(bytes);
  return true;
}

}  // namespace kit
