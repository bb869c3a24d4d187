// Fuzz target for the command-line parser: the bytes, split at NULs, are the
// arguments after the program's name.
//
// Properties: the parse either goes on (-1, nothing to print), ends with
// exit code 0 and the version, or with exit code 1 and the help text, a
// "Missing parameter" line naming the last argument or a refused port; text fields stay terminated; the configuration file name
// points into the facts when set; and ANSI is on or off, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "od_kit.h"
#include "settings/cmdline/command_line.h"
#include "settings/cmdline/startup_facts.h"

namespace {

template <std::size_t N>
void CheckTerminated(const char (&field)[N]) {
  if (std::memchr(field, '\0', N) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at <= bytes.size() && !bytes.empty()) {
    const std::size_t nul = bytes.find('\0', at);
    const std::size_t end = nul == std::string_view::npos ? bytes.size() : nul;
    args.emplace_back(bytes.substr(at, end - at));
    if (nul == std::string_view::npos) break;
    at = nul + 1;
  }

  OdControl od;
  std::memset(&od, 0, sizeof od);
  kit::StartupFacts facts;
  const kit::CmdLineOutcome out = kit::ParseCommandLine(args, &od, &facts);

  if (!facts.cmdline_parsed) __builtin_trap();
  if (out.exit_code == -1) {
    if (!out.text.empty()) __builtin_trap();
  } else if (out.exit_code == 0) {
    if (out.text != " \n") __builtin_trap();  // od's name and version are ""
  } else if (out.exit_code == 1) {
    const std::string missing = "Missing parameter for option: ";
    if (out.text != kit::CommandLineHelpText() &&
        out.text != missing + args.back() + "\n" &&
        !out.text.starts_with("Serial port out of range for option: ")) {
      __builtin_trap();
    }
  } else {
    __builtin_trap();
  }

  CheckTerminated(od.user_name);
  CheckTerminated(od.user_location);
  CheckTerminated(od.system_name);
  CheckTerminated(od.info_path);
  CheckTerminated(facts.config_filename);
  if (od.od_config_filename != nullptr &&
      od.od_config_filename != facts.config_filename) {
    __builtin_trap();
  }
  if (od.user_ansi > 1) __builtin_trap();
  return 0;
}
