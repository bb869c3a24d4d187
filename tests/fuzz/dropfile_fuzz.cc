// Fuzz target for the drop-file readers. The bytes are one drop file, read
// by every reader in turn (a seed of one format still drives the others).
//
// Properties, for each reader: a file it accepts has the lines it needs,
// gives its own kind, a normalised name that fits od_control's field and
// minutes in 0..32767; a file it refuses says why and leaves the fields
// alone. EXITINFO.BBS patched for the BBS reads back what was patched and
// keeps every other byte. Line replacement keeps every byte it was not
// asked to change.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "fixed_text.h"
#include "od_kit.h"
#include "settings/config/name_case.h"
#include "settings/dropfile/callinfo_reader.h"
#include "settings/dropfile/chain_reader.h"
#include "settings/dropfile/door32_reader.h"
#include "settings/dropfile/doorsys_reader.h"
#include "settings/dropfile/dorinfo_reader.h"
#include "settings/dropfile/drop_fields.h"
#include "settings/dropfile/drop_text.h"
#include "settings/dropfile/exitinfo_reader.h"
#include "settings/dropfile/sfdoors_reader.h"

namespace {

using Reader = bool (*)(std::string_view, kit::DropFields*, std::string*);

struct TextFormat {
  Reader read;
  int lines_needed;  // 0: depends on the form (DOOR.SYS)
  std::uint8_t kind;
};

constexpr TextFormat kTextFormats[] = {
    {kit::ReadDorInfo, 12, OD_DROP_DORINFO},
    {kit::ReadChainTxt, 21, OD_DROP_CHAIN},
    {kit::ReadSfDoors, 11, OD_DROP_SFDOORS},
    {kit::ReadCallInfo, 31, OD_DROP_CALLINFO},
    {kit::ReadDoor32, 10, OD_DROP_DOOR32},
    {kit::ReadDoorSys, 0, 0},
};

// A reader that refuses must not have written anything.
kit::DropFields Sentinel() {
  kit::DropFields f;
  f.info_type = 0xEE;
  f.user_name = "sentinel";
  f.user_location = "here";
  f.time_left = 1234;
  f.node = 77;
  return f;
}

bool IsSentinel(const kit::DropFields& f) {
  return f.info_type == 0xEE && f.user_name == "sentinel" &&
         f.user_location == "here" && f.time_left == 1234 && f.node == 77 &&
         !f.security && !f.baud && !f.port && !f.user_handle;
}

void CheckAccepted(const kit::DropFields& f) {
  if (f.user_name.size() > 35) __builtin_trap();
  if (kit::NormaliseName(f.user_name) != f.user_name) __builtin_trap();
  if (f.time_left && *f.time_left < 0) __builtin_trap();
  if (f.user_ansi > 1) __builtin_trap();
  OdControl od;
  std::memset(&od, 0, sizeof od);
  kit::ApplyDropFields(f, true, &od);
  // Whole, as far as a C string goes (a NUL in the line ends the name).
  const std::string_view name(f.user_name.c_str());
  if (fixed_text::View(od.user_name) != name) __builtin_trap();
}

void CheckTextReaders(std::string_view text) {
  const kit::DropLines lines(text);
  for (const TextFormat& format : kTextFormats) {
    kit::DropFields f = Sentinel();
    std::string err;
    if (!format.read(text, &f, &err)) {
      if (err.empty() || !IsSentinel(f)) __builtin_trap();
      continue;
    }
    std::uint8_t kind = format.kind;
    int needed = format.lines_needed;
    if (needed == 0) {
      const bool gap = kit::IsDoorSysLongForm(lines.Line(1));
      kind = gap ? OD_DROP_DOORSYS : OD_DROP_DOORSYS_SHORT;
      needed = gap ? 20 : 5;
    }
    if (f.info_type != kind || lines.count() < needed) __builtin_trap();
    CheckAccepted(f);
  }
}

void CheckExitInfo(std::string_view bytes) {
  kit::DropFields f = Sentinel();
  std::string err;
  if (!kit::ReadExitInfo(bytes, &f, &err)) {
    if (err.empty() || !IsSentinel(f)) __builtin_trap();
    return;
  }
  // Only its own fields: the name, kind and node come from DORINFO1.DEF.
  if (f.info_type != 0xEE || f.user_name != "sentinel" || f.node != 77) {
    __builtin_trap();
  }
  if (!f.time_left || *f.time_left < 0 || !f.security) __builtin_trap();

  // Values taken from the bytes themselves, so every value gets tried.
  const auto time_left =
      static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                (static_cast<std::uint8_t>(bytes[1]) << 8));
  const auto security =
      static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2]) |
                                 (static_cast<std::uint8_t>(bytes[3]) << 8));
  const std::string patched = kit::PatchExitInfo(bytes, time_left, security);
  if (patched.size() != bytes.size()) __builtin_trap();
  kit::DropFields back;
  if (!kit::ReadExitInfo(patched, &back, &err)) __builtin_trap();
  if (*back.time_left != (time_left < 0 ? 0 : time_left) ||
      *back.security != security) {
    __builtin_trap();
  }
  std::size_t changed = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (patched[i] != bytes[i]) ++changed;
  }
  if (changed > 6) __builtin_trap();  // three 16-bit fields
}

void CheckLineReplacement(std::string_view text) {
  const kit::DropLines lines(text);
  if (lines.WithLines({}) != text) __builtin_trap();
  std::map<int, std::string> same;
  for (int k = 1; k <= lines.count(); ++k) same[k] = std::string(lines.Line(k));
  if (lines.WithLines(same) != text) __builtin_trap();
  if (lines.count() == 0) return;

  // Replace one line, picked by the text's size, with a plain value.
  const int k = 1 + static_cast<int>(text.size() % lines.count());
  const std::string value = "42 " + std::to_string(text.size());
  // A line number past the last is ignored.
  const std::string written =
      lines.WithLines({{k, value}, {lines.count() + 1, "x"}});
  const kit::DropLines reread(written);
  if (reread.count() != lines.count()) __builtin_trap();
  for (int j = 1; j <= lines.count(); ++j) {
    if (j == k ? reread.Line(j) != value : reread.Line(j) != lines.Line(j)) {
      __builtin_trap();
    }
  }
  // Bytes past a Ctrl-Z are not the drop file's but are kept.
  const std::size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos &&
      !std::string_view(written).ends_with(text.substr(eof))) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckTextReaders(text);
  CheckExitInfo(text);
  CheckLineReplacement(text);
  return 0;
}
