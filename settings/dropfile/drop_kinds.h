// One row per kind of drop file: the names it goes by, its reader and the
// lines the BBS reads back at exit. Adding a kind is adding a row here (and
// its name to the search order in drop_select.cc).
#ifndef ZBX_SETTINGS_DROPFILE_DROP_KINDS_H_
#define ZBX_SETTINGS_DROPFILE_DROP_KINDS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "od_kit.h"
#include "settings/dropfile/drop_fields.h"

namespace kit {

// The kinds, valued as od_control.od_info_type reports them once read.
enum class DropKind : std::uint8_t {
  kDorInfo = OD_DROP_DORINFO,
  kExitInfo = OD_DROP_EXITINFO,  // with DORINFO1.DEF beside it
  kChain = OD_DROP_CHAIN,
  kSfDoors = OD_DROP_SFDOORS,
  kDoorSys = OD_DROP_DOORSYS,  // either form: the reader tells them apart
  kDoorSysShort = OD_DROP_DOORSYS_SHORT,  // found and read as kDoorSys
  kCallInfo = OD_DROP_CALLINFO,
  kDoor32 = OD_DROP_DOOR32,
};

using DropReader = bool (*)(std::string_view text, DropFields* out,
                            std::string* err);

// 1-based lines of a text drop file that get the session's values at exit;
// 0 where the form has no such line.
struct WriteBackLines {
  int security = 0;
  int seconds_left = 0;
  int minutes_left = 0;
};

struct DropKindRow {
  DropKind kind;
  // The file names of this kind, '?' standing for any one character; empty
  // entries unused.
  std::array<std::string_view, 5> names;
  DropReader read;
  WriteBackLines write_back;  // all 0: nothing written back as text
};

std::span<const DropKindRow> DropKindRows();

// The row of `kind`; every kind has one.
const DropKindRow& DropKindRowOf(DropKind kind);

// True when `name` matches `pattern` ('?' any one character), ignoring
// ASCII case.
bool DropNameMatches(std::string_view name, std::string_view pattern);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_DROP_KINDS_H_
