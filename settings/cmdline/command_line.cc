#include "settings/cmdline/command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fixed_text.h"
#include "settings/cmdline/help_more.h"
#include "settings/cmdline/number_text.h"

namespace kit {
namespace {

enum class Opt {
  kConfig, kLocal, kBaud, kPort, kNode, kHelp, kPersonality, kMaxTime,
  kAddress, kIrq, kNoFossil, kNoFifo, kDropFile, kUserName, kTimeLeft,
  kSecurity, kLocation, kGraphics, kBbsName, kHandle, kSilent, kStdio,
  kUtf8, kCheck, kTrace, kVersion,
};

struct OptionWord {
  std::string_view word;
  Opt opt;
};

constexpr std::array<OptionWord, 44> kOptions = {{
    {"C", Opt::kConfig},         {"CONFIG", Opt::kConfig},
    {"CONFIGFILE", Opt::kConfig}, {"CFGFILE", Opt::kConfig},
    {"CFG", Opt::kConfig},       {"L", Opt::kLocal},
    {"LOCAL", Opt::kLocal},      {"B", Opt::kBaud},
    {"BPS", Opt::kBaud},         {"BAUD", Opt::kBaud},
    {"P", Opt::kPort},           {"PORT", Opt::kPort},
    {"N", Opt::kNode},           {"NODE", Opt::kNode},
    {"?", Opt::kHelp},           {"H", Opt::kHelp},
    {"HELP", Opt::kHelp},        {"PERSONALITY", Opt::kPersonality},
    {"MAXTIME", Opt::kMaxTime},  {"ADDRESS", Opt::kAddress},
    {"IRQ", Opt::kIrq},          {"NOFOSSIL", Opt::kNoFossil},
    {"NOFIFO", Opt::kNoFifo},    {"D", Opt::kDropFile},
    {"DROPFILE", Opt::kDropFile}, {"USERNAME", Opt::kUserName},
    {"TIMELEFT", Opt::kTimeLeft}, {"SECURITY", Opt::kSecurity},
    {"LOCATION", Opt::kLocation}, {"G", Opt::kGraphics},
    {"GRAPHICS", Opt::kGraphics}, {"BBSNAME", Opt::kBbsName},
    {"HANDLE", Opt::kHandle},    {"SILENT", Opt::kSilent},
    // Ours: the caller is on standard input/output; on a UTF-8 terminal.
    {"STDIO", Opt::kStdio},      {"UTF8", Opt::kUtf8},
    // Ours: report what start-up would do, and start nothing.
    {"CHECK", Opt::kCheck},
    // Ours: a trace of start-up's and the kit's decisions, to a file.
    {"TRACE", Opt::kTrace},
    // Ours: the version, and the words a Linux user types first ("--help"
    // started the door, which then waited for a caller that never came).
    {"VERSION", Opt::kVersion},  {"-VERSION", Opt::kVersion},
    {"-HELP", Opt::kHelp},
}};

// The option an argument names, if it is one ("-x" or "/x", any case).
const OptionWord* FindOption(std::string_view arg) {
  if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) return nullptr;
  const std::string_view word = arg.substr(1);
  for (const OptionWord& o : kOptions) {
    // A lone "-" or "/" leaves an empty word, which without the empty test would match an unused
    // entry and be taken for -CONFIG. The whole word must match, so "-node" is found but "-NODE2"
    // is not.
    if (!o.word.empty() && fixed_text::EqualIgnoringAsciiCase(o.word, word)) {
      return &o;
    }
  }
  return nullptr;
}

bool TakesNextArgument(Opt opt) {
  switch (opt) {
    case Opt::kConfig: case Opt::kBaud: case Opt::kPort: case Opt::kNode:
    case Opt::kMaxTime: case Opt::kAddress: case Opt::kIrq:
    case Opt::kDropFile: case Opt::kTimeLeft: case Opt::kSecurity:
    case Opt::kHandle: case Opt::kTrace:
      return true;
    default:
      return false;
  }
}

bool TakesText(Opt opt) {
  return opt == Opt::kUserName || opt == Opt::kLocation ||
         opt == Opt::kBbsName;
}

// -P: "COMn" is port n-1, anything else its decimal value (-1 is the
// field's "none"); nullopt when that is no port. Cut to 16 bits, 999999
// became /dev/ttyS16959.
std::optional<std::int16_t> PortValue(std::string_view value) {
  std::int64_t port = 0;
  if (value.size() >= 3 &&
      fixed_text::EqualIgnoringAsciiCase(value.substr(0, 3), "COM")) {
    port = SaturatingDecimal(value.substr(3)) - 1;
  } else {
    port = SaturatingDecimal(value);
  }
  if (port < -1 || port > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(port);
}

// The value after -G that turns ANSI off: a number that is 0, or N or NO in
// any case. Nothing else is -G's, so "-G Y" leaves ANSI on, and an option
// after -G ("-G -STDIO") is never eaten as its value.
bool GraphicsOffValue(std::string_view value) {
  if (value.empty() || value[0] == '-' || value[0] == '/') return false;
  if (fixed_text::EqualIgnoringAsciiCase(value, "N") ||
      fixed_text::EqualIgnoringAsciiCase(value, "NO")) {
    return true;
  }
  const std::size_t digit = value.find_first_not_of(" \t+");
  return digit != std::string_view::npos && value[digit] >= '0' &&
         value[digit] <= '9' && SaturatingDecimal(value) == 0;
}

// Stores `value` for `opt`; false when the value is out of range.
[[nodiscard]] bool ApplyValue(Opt opt, const std::string& value, OdControl* od,
                              StartupFacts* facts) {
  const std::int32_t n = LeadingDecimal(value);
  switch (opt) {
    case Opt::kConfig:
      fixed_text::Assign(facts->config_filename, value);
      od->od_config_filename = facts->config_filename;
      break;
    case Opt::kBaud:
      od->baud = static_cast<std::uint32_t>(n);
      facts->speed_given = true;
      break;
    case Opt::kPort: {
      const std::optional<std::int16_t> port = PortValue(value);
      if (!port) return false;
      od->port = *port;
      facts->port_given = true;
      break;
    }
    case Opt::kNode: od->od_node = static_cast<std::uint16_t>(n); break;
    case Opt::kMaxTime: od->od_maxtime = static_cast<std::uint16_t>(n); break;
    case Opt::kAddress:
      od->od_com_address = static_cast<std::int16_t>(LeadingHex(value));
      break;
    case Opt::kIrq: od->od_com_irq = static_cast<std::uint8_t>(n); break;
    case Opt::kDropFile:
      fixed_text::Assign(od->info_path, value);
      facts->info_path = value;
      break;
    case Opt::kTimeLeft:
      // Clamped as the drop files' minutes are: a number too large for the
      // field must not wrap negative and end the call at once.
      od->user_timelimit = static_cast<std::int16_t>(
          std::clamp<std::int64_t>(SaturatingDecimal(value), -32768, 32767));
      break;
    case Opt::kSecurity:
      od->user_security = static_cast<std::uint16_t>(
          std::clamp<std::int64_t>(SaturatingDecimal(value), 0, 65535));
      break;
    case Opt::kTrace: facts->trace_path = value; break;
    case Opt::kHandle:
      // A signed 16-bit handle, widened: -1 stays "no handle" everywhere.
      od->od_open_handle = static_cast<std::uint32_t>(
          static_cast<std::int32_t>(static_cast<std::int16_t>(n)));
      facts->handle_given = true;  // 0 is a descriptor too
      break;
    default:
      break;
  }
  return true;
}

void ApplyFlag(Opt opt, OdControl* od, StartupFacts* facts) {
  switch (opt) {
    case Opt::kLocal: od->od_force_local = 1; break;
    case Opt::kNoFossil: od->od_no_fossil = 1; break;
    case Opt::kNoFifo: od->od_com_no_fifo = 1; break;
    case Opt::kSilent: od->od_silent_mode = 1; break;
    case Opt::kStdio: facts->use_stdio = true; break;
    case Opt::kUtf8: facts->utf8 = true; break;
    case Opt::kCheck: facts->check_setup = true; break;
    // PERSONALITY ends here and sets nothing; an ordinary word typed after it is then passed over
    // by the main loop.
    default: break;
  }
}

std::span<char> TextField(Opt opt, OdControl* od) {
  switch (opt) {
    case Opt::kUserName: return od->user_name;
    case Opt::kLocation: return od->user_location;
    // This default stands for kBbsName. An option added to TakesText without a case here would
    // overwrite the system name.
    default: return od->system_name;
  }
}

// Joins words up to the next known option into the field, with single
// blanks, cut to the field's usable length. Returns the index of the first
// argument not taken.
std::size_t TakeText(std::span<const std::string> args, std::size_t i,
                     std::span<char> field) {
  std::string text;
  // One byte is held back for the NUL. The field must have at least one byte, as a size of 0 would
  // wrap this to a huge limit.
  const std::size_t usable = field.size() - 1;
  // "-BBSNAME Night Owl -N 2" stores "Night Owl" and returns the index of -N for the main loop. A
  // dashed word that is no known option is kept as text, and a known option directly after
  // -BBSNAME leaves the field empty.
  for (; i < args.size() && FindOption(args[i]) == nullptr; ++i) {
    if (text.size() >= usable) continue;  // full: later words are skipped
    if (!text.empty()) text += ' ';
    text += args[i];
  }
  fixed_text::SetTerminated(field, text);
  return i;
}

CmdLineOutcome Missing(const std::string& as_typed) {
  return {1, "Missing parameter for option: " + as_typed + "\n"};
}

CmdLineOutcome OutOfRange(const std::string& as_typed,
                          const std::string& value) {
  return {1, "Serial port out of range for option: " + as_typed + " " +
                 value + " (0 to 32767, or COM1 to COM32768)\n"};
}

CmdLineOutcome Version(const OdControl& od) {
  std::string text(fixed_text::View(od.od_prog_name));
  text.append(" ").append(fixed_text::View(od.od_prog_version)).append("\n");
  const std::string_view copyright = fixed_text::View(od.od_prog_copyright);
  if (!copyright.empty()) text.append(copyright).append("\n");
  return {0, text};
}

}  // namespace

const std::string& CommandLineHelpText() {
  static const std::string kText =
      "AVALIABLE COMMAND LINE OPTIONS "
      "(Some can be overriden by config/drop file)\n"
      " -C or -CONFIG    - Specfies configuration filename.\n"
      " -L or -LOCAL     - Causes door to operate in local mode, without "
      "requiring a\n"
      "                    door information (drop) file.\n"
      " -D or -DROPFILE  - Door information file directory and/or filename.\n"
      " -N x or -NODE x  - Sets the node number to use.\n"
      " -B x or -BPS x   - Sets the serial port <---> modem bps (baud) rate to "
      "use.\n"
      " -P x or -PORT x  - Sets serial port to use. For COM1: use -P 0 or -P "
      "COM1, for\n"
      "                    COM2: use -P 1 or -P COM2, etc.\n"
      " -ADDRESS x       - Sets serial port address in HEXIDECIMAL (if no "
      "FOSSIL).\n"
      " -IRQ x           - Sets the serial port IRQ line (if FOSSIL is not "
      "used).\n"
      " -NOFOSSIL        - Disables use of FOSSIL driver, even if available.\n"
      " -NOFIFO          - Disables use of 16550 FIFO buffers (only if no "
      "FOSSIL).\n"
      " -MAXTIME x       - Sets the maximum number of minutes that any user "
      "will be\n"
      "                    permitted to access the door, regardless of time "
      "left.\n"
      " -SILENT          - Operate in silent mode, with no local display.\n"
      " -G or -GRAPHICS  - Unless followed by 0 or N, turns on ANSI display "
      "mode.\n"
      " -BBSNAME x       - Name of BBS.\n"
      " -USERNAME x      - Name of user who is currently online.\n"
      " -TIMELEFT x      - User's time remaining online.\n"
      " -SECURITY x      - User's security level.\n"
      " -LOCATION x      - Location from which user is calling.\n"
      " -?, -H or -HELP  - Displays command-line help and exits.\n" +
      std::string(kMoreHelpLines);
  return kText;
}

CmdLineOutcome ParseCommandLine(std::span<const std::string> args,
                                OdControl* od, StartupFacts* facts) {
  facts->cmdline_parsed = true;
  od->user_ansi = 1;
  od->user_timelimit = 60;
  std::size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i++];
    const OptionWord* option = FindOption(arg);
    if (option == nullptr) {  // a plain word, or no option we know
      if (arg.starts_with('-') || arg.starts_with('/')) {
        facts->unknown_options.push_back(arg);
      }
      continue;
    }
    const Opt opt = option->opt;
    if (opt == Opt::kHelp) return {1, CommandLineHelpText()};
    if (opt == Opt::kVersion) return Version(*od);
    if (TakesNextArgument(opt)) {
      if (i >= args.size()) return Missing(arg);
      if (!ApplyValue(opt, args[i], od, facts)) return OutOfRange(arg, args[i]);
      ++i;
    } else if (TakesText(opt)) {
      if (i >= args.size()) return Missing(arg);
      i = TakeText(args, i, TextField(opt, od));
    } else if (opt == Opt::kGraphics) {
      if (i < args.size() && GraphicsOffValue(args[i])) {
        od->user_ansi = 0;
        ++i;
      } else {
        od->user_ansi = 1;
      }
    } else {
      ApplyFlag(opt, od, facts);
    }
  }
  return {};
}

}  // namespace kit
