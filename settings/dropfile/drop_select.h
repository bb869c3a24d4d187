// Which drop file describes the caller: the name table, the node's DORINFO
// name, a file named by -D / BBSDir, or the directory search; and reading
// the chosen file as its kind.
#ifndef ZBX_SETTINGS_DROPFILE_DROP_SELECT_H_
#define ZBX_SETTINGS_DROPFILE_DROP_SELECT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/dropfile/drop_fields.h"
#include "settings/dropfile/drop_kinds.h"
#include "settings/dropfile/dropfile_search.h"

namespace kit {

struct DropTableEntry {
  std::string name;
  DropKind kind;
};

// "DORINFO<n>.DEF": the digit for nodes 1-9, 'A' + node - 10 for 10-35,
// DORINFO1.DEF above 35.
std::string NodeDorInfoName(std::uint16_t node);

// The names searched, in order (the position breaks ties): EXITINFO.BBS,
// the node's DORINFO, DORINFO1.DEF, CHAIN.TXT, SFDOORS.DAT, DOOR.SYS,
// CALLINFO.BBS, SFMAIN.DAT, SFFILE.DAT, SFMESS.DAT, SFSYSOP.DAT, and
// DOOR32.SYS last.
std::vector<DropTableEntry> DropNameTable(std::uint16_t node);

// The kind a file path names by its ending, ignoring case: the first kind
// with a name the path ends in ("DORINFO?.DEF" for any digit or letter);
// none for others.
std::optional<DropKind> KindOfDropPath(std::string_view path);

struct DropChoice {
  DropKind kind;
  std::string path;  // as found on disk
  std::string dir;   // where it was found
};

using EnvFn = std::function<const char*(const char*)>;

// What ChooseDropFile looked at: whether info_path named a usable file,
// then the directory search's places.
struct DropChoiceTrace {
  bool direct_tried = false;  // info_path ends in a drop-file name
  bool direct_used = false;   // ... and is a readable regular file
  bool direct_found = false;  // ... and is a regular file, `direct` then
  FoundFile direct;
  std::vector<DropSearchLook> looks;
};

// `info_path` naming a readable file of a known kind picks that file;
// otherwise the directory search runs (info_path, the current directory,
// $RA, $QUICK, $PCB, $BBS). None when nothing usable was found. `trace`,
// when given, receives what was looked at.
std::optional<DropChoice> ChooseDropFile(const std::string& info_path,
                                         std::uint16_t node,
                                         const EnvFn& getenv_fn,
                                         DropChoiceTrace* trace = nullptr);

// Reads the chosen file as its kind (EXITINFO.BBS and then DORINFO1.DEF
// from the same directory, both needed). `raw` receives the bytes of the
// chosen file, kept for the write-back at exit. False, with `err`, when a
// file is missing, does not open, is too large or ends too early.
[[nodiscard]] bool ReadDropChoice(const DropChoice& choice, DropFields* out,
                                  std::string* raw, std::string* err);

// The kind's reader over text or bytes already in memory (EXITINFO.BBS
// alone, without its DORINFO1.DEF).
[[nodiscard]] bool ReadDropText(DropKind kind, std::string_view text,
                                DropFields* out, std::string* err);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DROP_SELECT_H_
