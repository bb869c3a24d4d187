#include "kit/session/setup_check.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fixed_text.h"
#include "kit/console/terminal_caps.h"
#include "kit/platform/path_parts.h"
#include "kit/platform/regular_file.h"
#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "od_kit.h"
#include "od_platform.h"
#include "settings/config/config_init.h"
#include "settings/config/config_keywords.h"
#include "settings/config/config_reader.h"
#include "settings/config/custom_dropfile.h"
#include "settings/dropfile/caller_setup.h"
#include "settings/dropfile/dos_path.h"
#include "settings/dropfile/drop_select.h"

namespace kit {
namespace {

class Report {
 public:
  void Line(const std::string& text) { lines_ += text + "\n"; }
  void Problem(const std::string& reason) { problems_.push_back(reason); }
  SetupCheckResult Finish(const char* prog) const {
    SetupCheckResult r;
    r.would_start = problems_.empty();
    if (r.would_start) {
      r.report = std::string(prog) + ": set-up check: the door would start "
                 "for a caller.\n";
    } else {
      r.report = std::string(prog) + ": set-up check: the door would NOT "
                 "start for a caller:\n";
      for (const std::string& p : problems_) r.report += "  - " + p + "\n";
    }
    r.report += "\n" + lines_;
    return r;
  }

 private:
  std::string lines_;
  std::vector<std::string> problems_;
};

// Which name LoadConfigFile read: the name as given, else its bare name.
std::string ConfigPathRead(const char* named) {
  const std::string name =
      named != nullptr && named[0] != '\0' ? named : "door.cfg";
  std::string given = od_platform::ResolveDosName("", name);
  if (IsRegularFile(given)) return given;
  const std::size_t cut = name.find_last_of("\\/:");
  return od_platform::ResolveDosName("", name.substr(cut + 1));
}

const char* KindName(std::uint8_t info_type) {
  switch (info_type) {
    case OD_DROP_DORINFO: return "DORINFOx.DEF";
    case OD_DROP_EXITINFO: return "EXITINFO.BBS with DORINFO1.DEF";
    case OD_DROP_CHAIN: return "CHAIN.TXT";
    case OD_DROP_SFDOORS: return "SFDOORS.DAT";
    case OD_DROP_DOORSYS: return "DOOR.SYS (long form)";
    case OD_DROP_DOORSYS_SHORT: return "DOOR.SYS (short form)";
    case OD_DROP_CALLINFO: return "CALLINFO.BBS";
    case OD_DROP_DOOR32: return "DOOR32.SYS";
    case OD_DROP_CUSTOM: return "custom drop file";
    default: return "none";
  }
}

std::string When(std::int64_t mtime) {
  const std::time_t t = static_cast<std::time_t>(mtime);
  std::tm local {};
  char text[32] = "?";
  if (::localtime_r(&t, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  }
  return text;
}

void ReportSearch(const DropChoiceTrace& trace, const std::string& info_path,
                  const std::vector<DropTableEntry>& table, Report* r) {
  if (!info_path.empty()) {
    if (trace.direct_tried) {
      r->Line(std::string("  -D/BBSDir \"") + info_path + "\" names a drop file: " +
              (trace.direct_used ? "found and readable, taken"
                                 : "not found or unreadable, searching"));
    } else {
      r->Line("  -D/BBSDir \"" + info_path + "\" is searched as a directory");
    }
  }
  if (trace.direct_used) return;
  for (const DropSearchLook& look : trace.looks) {
    // The search names the place by its field; the sysop knows it by option.
    const std::string source =
        look.source == "info_path" ? "-D/BBSDir" : look.source;
    const std::string where = "  " + source + " \"" + look.dir + "\"";
    bool any = false;
    for (const auto& e : look.found) any = any || !e.skipped;
    if (!any) {
      struct stat info {};
      const bool dir =
          ::stat(look.dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      r->Line(where + ": no drop file" + (dir ? "" : " (no such directory)"));
      continue;
    }
    r->Line(where + ": holds drop files, so the search stops here:");
    std::vector<std::string> listed;
    for (const auto& e : look.found) {
      // The node's DORINFO may be DORINFO1.DEF itself: list a file once.
      if (std::find(listed.begin(), listed.end(), e.file.path) != listed.end()) {
        continue;
      }
      listed.push_back(e.file.path);
      const std::string& name = table[static_cast<std::size_t>(e.index)].name;
      r->Line("      " + name + " as " + e.file.path + ", written " +
              When(e.file.mtime) +
              (e.skipped ? " (passed over: the node's DORINFO comes first)"
               : e.file.readable ? ""
                                 : " (cannot be read)"));
    }
    return;
  }
}

// The caller's channel as start-up would open it; false with a reason.
bool ReportChannel(const OdControl& od, const StartupFacts& facts,
                   const DropState& drop, Report* r, bool* local) {
  const bool handle = facts.handle_given || od.od_open_handle != 0 ||
                      drop.door32_comm_type == 2;
  *local = od.od_force_local || (od.baud == 0 && !handle && !facts.use_stdio);
  if (*local) {
    r->Line("Caller's channel: the local console (a local call)");
    return true;
  }
  if (facts.use_stdio) {
    r->Line("Caller's channel: standard input/output (-STDIO)");
    return true;
  }
  if (handle) {
    const int fd = static_cast<int>(static_cast<std::int32_t>(od.od_open_handle));
    struct stat info {};
    std::string what;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      r->Line("Caller's channel: handle " + std::to_string(fd) +
              ", which is no open descriptor in this process");
      r->Problem("handle " + std::to_string(fd) +
                 " is not open; the BBS must hand the caller's socket or "
                 "terminal to the door on that descriptor");
      return false;
    }
    what = S_ISSOCK(info.st_mode) ? "a socket (telnet)"
           : ::isatty(fd)          ? "a terminal"
                                   : "a descriptor";
    r->Line("Caller's channel: handle " + std::to_string(fd) + ", " + what);
    return true;
  }
  const std::string device = "/dev/ttyS" + std::to_string(od.port);
  const bool exists = ::access(device.c_str(), R_OK | W_OK) == 0;
  r->Line("Caller's channel: serial port " + std::to_string(od.port + 1) +
          " (" + device + ") at " + std::to_string(od.baud) + " bps" +
          (exists ? "" : ", which cannot be opened"));
  if (!exists) {
    r->Problem(device + " cannot be opened for reading and writing");
    return false;
  }
  return true;
}

bool HasTerminal() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  ::close(tty);
  return true;
}

// Why the door's terminal would not do as the console: its type or size.
std::string TerminalProblem() {
  std::string problem = TerminalTypeProblem(std::getenv("TERM"));
  if (!problem.empty()) return problem;
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return {};
  winsize size {};
  if (::ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    problem = TerminalSizeProblem(size.ws_col, size.ws_row);
  }
  ::close(tty);
  return problem;
}

void ReportFiles(const std::string& dir, const OdDoorFile* files, Report* r) {
  if (files == nullptr) return;
  std::string found, missing;
  for (const OdDoorFile* f = files; f->name != nullptr; ++f) {
    const std::string path = od_platform::ResolveDosName(dir, f->name);
    const bool here = IsRegularFile(path);
    r->Line(std::string("  ") + (here ? "found   " : "missing ") + f->name +
            " (" + f->about + ")" +
            (here || f->required ? "" : ", not needed"));
    if (!here && f->required) missing += (missing.empty() ? "" : ", ") + std::string(f->name);
  }
  if (!missing.empty()) {
    r->Problem("missing from the door directory: " + missing +
               "; copy them there (an install puts them in "
               "/usr/share/zbx)");
  }
}

}  // namespace

SetupCheckResult CheckSetup() {
  Report r;
  KitState& st = ODState();
  OdControl od = od_control;
  HeldSettings held;
  const StartupFacts& facts = st.startup;
  std::string start_dir;
  od_platform::GetCurrentDir(&start_dir);

  // Start-up's first pass: the command line's forced speed and port.
  DropState drop;
  if (od.baud != 0) drop.forced_speed = od.baud;
  if (od.port != 0) drop.forced_port = od.port;

  // The configuration file.
  std::string text;
  ODFillConfigKeywords(&od);
  switch (LoadConfigFile(od.od_config_filename, &text)) {
    case ConfigFileStatus::kFound: {
      r.Line("Configuration: " + AbsolutePath(ConfigPathRead(od.od_config_filename)) +
             " read");
      ReadConfigText(text, ODSystemConfigContext(), &od, &held);
      break;
    }
    case ConfigFileStatus::kMissingDefault: {
      // There but not readable: the door would quietly run on defaults.
      const std::string there = od_platform::ResolveDosName("", "door.cfg");
      struct stat info {};
      if (::stat(there.c_str(), &info) != 0) {
        r.Line("Configuration: none (no door.cfg in " + start_dir +
               "); the kit's defaults apply");
        break;
      }
      const std::string why = S_ISDIR(info.st_mode)   ? "it is a directory"
                              : S_ISREG(info.st_mode) ? std::strerror(EACCES)
                                                      : "it is no plain file";
      r.Line("Configuration: " + AbsolutePath(there) + " cannot be read (" + why +
             "); the kit's defaults would apply");
      r.Problem("door.cfg in " + start_dir + " cannot be read (" + why +
                "), so none of its settings would be used; make it a file "
                "the user the BBS runs doors as can read");
      break;
    }
    case ConfigFileStatus::kMissingNamed:
      r.Line(std::string("Configuration: \"") + od.od_config_filename +
             "\" cannot be read");
      r.Problem(std::string("the configuration file \"") +
                od.od_config_filename +
                "\" named with -C cannot be read; check the name and its "
                "permissions");
      break;
  }

  // The door directory and the program's files in it.
  std::string door_dir = start_dir;
  bool door_dir_ok = true;
  if (held.door_dir) {
    const std::string local = od_platform::FromDosPath(*held.door_dir);
    struct stat info {};
    const bool ok = ::stat(local.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                    ::access(local.c_str(), X_OK) == 0;
    r.Line("Door directory: " + AbsolutePath(local) + " (DoorDir)" +
           (ok ? "" : ", which cannot be entered"));
    door_dir_ok = ok;
    if (!ok) {
      r.Problem("DoorDir \"" + *held.door_dir +
                "\" is not a directory the door can enter; fix DoorDir in " +
                "the configuration file");
    } else {
      door_dir = local;
    }
  } else {
    r.Line("Door directory: " + start_dir +
           " (the start-up directory; DoorDir not set)");
  }
  if (door_dir_ok) ReportFiles(door_dir, od_control.od_check_files, &r);

  // The node, then local mode, a custom drop file or the search.
  const char* task = std::getenv("TASK");
  drop.node_from_dropfile = task == nullptr && !held.node && od.od_node == 0;
  od.od_node = SettleNode(task, held.node, od.od_node);
  r.Line("Node: " + std::to_string(od.od_node) +
         (task ? " (from $TASK)" : held.node ? " (from the configuration)"
                                             : " (from -N, else 1)"));
  bool caller_ok = true;
  if (od.od_force_local) {
    SetUpLocalMode(held, &od, &drop);
    r.Line("Drop file: none needed (local mode)");
  } else if (held.custom_file_read) {
    FinishCustomDropFile(&od);
    r.Line("Drop file: the custom drop file of the configuration (read)");
  } else {
    const std::string info_path(fixed_text::View(od.info_path));
    const std::vector<DropTableEntry> table = DropNameTable(od.od_node);
    DropChoiceTrace trace;
    const std::optional<DropChoice> choice =
        ChooseDropFile(info_path, od.od_node, nullptr, &trace);
    r.Line("Drop-file search:");
    ReportSearch(trace, info_path, table, &r);
    DropFields fields;
    std::string raw, err;
    if (choice && ReadDropChoice(*choice, &fields, &raw, &err)) {
      ApplyDropFields(fields, drop.node_from_dropfile, &od);
      if (fields.door32_comm_type) drop.door32_comm_type = *fields.door32_comm_type;
      r.Line("Drop file: " + AbsolutePath(choice->path) + ", read as " +
             KindName(od.od_info_type));
    } else if (facts.speed_given && facts.port_given) {
      r.Line("Drop file: none usable" + (err.empty() ? "" : " (" + err + ")") +
             "; -B and -P given, so the door runs without one");
    } else {
      caller_ok = false;
      const std::string why = !choice ? "no drop file was found" : err;
      r.Line("Drop file: none usable: " + why);
      r.Problem("Unable to read door information (drop) file: " + why +
                "; point -D (or BBSDir) at the node's drop file or its "
                "directory");
    }
  }
  ODApplyKitDefaults(&od);
  PostProcess(held, &od, &drop);
  if (caller_ok) {
    r.Line("Caller: \"" + std::string(fixed_text::View(od.user_name)) +
           "\", node " + std::to_string(od.od_node) + ", " +
           std::to_string(od.user_timelimit) + " minutes left" +
           (drop.minutes_cut ? " (cut by the maximum door time)" : "") +
           ", security " + std::to_string(od.user_security) + ", ANSI " +
           (od.user_ansi ? "yes" : "no") + ", AVATAR " +
           (od.user_avatar ? "yes" : "no"));
    if (!od.user_ansi && od_control.od_check_needs_ansi) {
      r.Problem("the caller has no ANSI graphics, and this door turns such "
                "callers away; -G on the command line forces ANSI on");
    }
    if (drop.name_prompt_due) {
      r.Line("  (local mode: the sysop is asked for a name, offering this one)");
    } else if (od_control.od_check_caller != nullptr && door_dir_ok) {
      char about[512] = "";
      const bool found = od_control.od_check_caller(
          door_dir.c_str(), od.user_name, about, sizeof about);
      r.Line(std::string("  ") + about);
      if (!found) r.Problem(about);
    }
  }

  bool local = false;
  const bool channel_ok = caller_ok && ReportChannel(od, facts, drop, &r, &local);
  if (caller_ok && channel_ok && !local) {
    const CallerCharset charset =
        facts.utf8 ? CallerCharset::kUtf8
                   : held.charset.value_or(CallerCharset::kCp437);
    r.Line(std::string("Caller's character set: ") +
           (charset == CallerCharset::kUtf8   ? "UTF-8"
            : charset == CallerCharset::kAuto ? "asked of the caller's terminal"
                                              : "CP437") +
           (facts.utf8 ? " (-UTF8)" : held.charset ? " (CharacterSet)" : ""));
  }
  if (caller_ok && channel_ok) {
    const bool tty = HasTerminal() && !(od.od_silent_mode && !local);
    const std::string unfit = tty ? TerminalProblem() : std::string();
    if (local) {
      r.Line(std::string("Console: the terminal the door runs in") +
             (!tty ? " -- there is none here" : unfit.empty() ? "" : " -- " + unfit));
      if (!tty) {
        r.Problem("a local call needs a terminal to run in; start the door "
                  "from one");
      } else if (!unfit.empty()) {
        r.Problem("the terminal cannot be the console: " + unfit);
      }
    } else if (od.od_silent_mode) {
      r.Line("Console: none (-SILENT)");
    } else {
      r.Line(!tty ? "Console: none (no terminal of its own)"
             : unfit.empty()
                 ? "Console: the terminal the door was started in, with the "
                   "sysop keys"
                 : "Console: none, the door goes on without one: " + unfit);
    }
  }

  const std::string log_name(fixed_text::View(od.od_logfile_name).empty()
                                 ? "DOOR.LOG"
                                 : fixed_text::View(od.od_logfile_name));
  if (od.od_logfile_disable || od_control.od_logfile == nullptr) {
    r.Line("Log: none (disabled)");
  } else {
    const std::string path =
        AbsolutePath(od_platform::ResolveDosName("", log_name));
    const bool exists = ::access(path.c_str(), F_OK) == 0;
    const bool writable =
        exists ? ::access(path.c_str(), W_OK) == 0
               : ::access(start_dir.c_str(), W_OK) == 0;
    r.Line("Log: " + path + (writable ? "" : " -- cannot be written"));
  }
  return r.Finish(od_control.od_prog_name);
}

void ODRunSetupCheck() {
  const SetupCheckResult result = CheckSetup();
  std::fwrite(result.report.data(), 1, result.report.size(), stdout);
  std::fflush(stdout);
  std::exit(result.would_start ? 0 : 1);
}

}  // namespace kit
