// Fuzz target for the import reader (both forms, through nlohmann::json's
// SAX parser for JSON). Whatever it accepts must come back byte for byte
// through export and import, in both forms; nothing it is given may crash
// it or make it hold more than the records it read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"
#include "tools/profiles/profile_formats.h"

namespace {

std::string Bytes(const std::vector<prf>& records) {
  std::string out;
  for (const prf& r : records) profile_record::Encode(r, &out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::vector<prf> records;
  std::string err;
  if (!profiles_tool::ParseImport(in, "fuzz", 64, &records, &err)) {
    if (err.rfind("fuzz:", 0) != 0) __builtin_trap();  // says where
    return 0;
  }
  if (records.size() > 64) __builtin_trap();
  for (const bool json : {false, true}) {
    const std::string again = json ? profiles_tool::ExportJson(records)
                                   : profiles_tool::ExportText(records);
    std::vector<prf> back;
    if (!profiles_tool::ParseImport(again, "again", &back, &err)) {
      __builtin_trap();
    }
    if (Bytes(back) != Bytes(records)) __builtin_trap();
  }
  return 0;
}
