/*
 * Keeps the table that ties each kind of drop file to its names, reader and write-back lines, with
 * lookups by kind and by name pattern. The selection code finds a kind through the names and then
 * calls the reader of its row, while the exit code takes the line numbers from the same row.
 */
#include "settings/dropfile/drop_kinds.h"

#include "fixed_text.h"
#include "settings/dropfile/callinfo_reader.h"
#include "settings/dropfile/chain_reader.h"
#include "settings/dropfile/door32_reader.h"
#include "settings/dropfile/doorsys_reader.h"
#include "settings/dropfile/dorinfo_reader.h"
#include "settings/dropfile/exitinfo_reader.h"
#include "settings/dropfile/sfdoors_reader.h"

namespace kit {
namespace {

// EXITINFO.BBS is written back as a record (PatchExitInfo), not as lines.
constexpr DropKindRow kRows[] = {
    {DropKind::kDorInfo, {"DORINFO?.DEF"}, ReadDorInfo, {}},
    {DropKind::kExitInfo, {"EXITINFO.BBS"}, ReadExitInfo, {}},
    {DropKind::kChain, {"CHAIN.TXT"}, ReadChainTxt, {11, 16, 0}},
    {DropKind::kSfDoors,
     {"SFDOORS.DAT", "SFMAIN.DAT", "SFFILE.DAT", "SFMESS.DAT", "SFSYSOP.DAT"},
     ReadSfDoors,
     {11, 0, 7}},
    {DropKind::kDoorSys, {"DOOR.SYS"}, ReadDoorSys, {15, 18, 19}},
    {DropKind::kDoorSysShort, {}, ReadDoorSys, {0, 0, 4}},
    {DropKind::kCallInfo, {"CALLINFO.BBS"}, ReadCallInfo, {}},
    {DropKind::kDoor32, {"DOOR32.SYS"}, ReadDoor32, {}},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const DropKindRow> DropKindRows() { return kRows; }

const DropKindRow& DropKindRowOf(DropKind kind) {
  for (const DropKindRow& row : kRows) {
    // The short DOOR.SYS row has no names, so it is reached by its kind and not by a file name.
    if (row.kind == kind) return row;
  }
  return kRows[0];  // not reached: every kind has a row
}

bool DropNameMatches(std::string_view name, std::string_view pattern) {
  // With equal lengths required, '?' stands for exactly one character: "DORINFO?.DEF" takes
  // "dorinfo2.def" but not "DORINFO12.DEF".
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] == '?') continue;
    if (!fixed_text::EqualIgnoringAsciiCase(name.substr(i, 1),
                                            pattern.substr(i, 1))) {
      return false;
    }
  }
  return true;
}

}  // namespace kit
