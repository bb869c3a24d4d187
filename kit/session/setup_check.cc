/*
 * Rehearses a door start and reports how it would go. CheckSetup gathers the inputs, has
 * PlanStartup turn them into a plan, and hands that plan to the reporting functions, which add
 * lines, problems and warnings to one Report. A single problem makes the verdict negative, while
 * warnings leave it alone. ODRunSetupCheck is the way in from the command line: it first takes on
 * the user named by --as, because the file tests go by the rights the process has at that moment,
 * then prints the report and ends the process with a matching exit status.
 */
#include "kit/session/setup_check.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fixed_text.h"
#include "kit/session/kit_state.h"
#include "kit/session/setup_access.h"
#include "kit/session/setup_dropfile.h"
#include "kit/session/startup_plan.h"
#include "od_kit.h"
#include "od_platform.h"

namespace kit {
namespace {

// Takes entries in whatever order the checks run; Finish() puts the verdict and problems first,
// then the warnings, then the detail lines. With no problems and three warnings the door still
// counts as able to start.
class Report {
 public:
  void Line(const std::string& text) { lines_ += text + "\n"; }
  void Problem(const std::string& reason) { problems_.push_back(reason); }
  void Warning(const std::string& text) { warnings_.push_back(text); }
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
    if (!warnings_.empty()) {
      r.report += "Warnings:\n";
      for (const std::string& w : warnings_) r.report += "  - " + w + "\n";
    }
    r.report += "\n" + lines_;
    return r;
  }

 private:
  std::string lines_;
  std::vector<std::string> problems_;
  std::vector<std::string> warnings_;
};

std::string UserName(uid_t uid) {
  // The passwd record lives in storage that the next lookup may overwrite, so the name is copied
  // out at once. A user id without an entry comes back as its number, such as "1005".
  const passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

// `word` as a shell takes it back: quoted when it holds anything but
// letters, digits and -_./:=+,%@.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain: it must become '' or the shell would drop the argument.
  const bool plain =
      !word.empty() &&
      word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW"
                             "XYZ0123456789-_./:=+,%@") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The user the BBS most likely runs doors as: whoever wrote the drop file,
// else owns the door directory, when that is not root.
std::string LikelyBbsUser(const StartupPlan& plan) {
  // A path that is empty, cannot be looked up or belongs to root is passed over for the next one.
  for (const std::string& path : {plan.drop.path, plan.door_dir}) {
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0 && info.st_uid != 0) {
      return UserName(info.st_uid);
    }
  }
  // Neither path gave a user, so the advice falls back on this name.
  return "bbs";
}

void ReportFiles(const std::string& dir, const OdDoorFile* files, Report* r) {
  if (files == nullptr) return;
  std::string missing;
  // The list ends at the entry whose name is null.
  for (const OdDoorFile* f = files; f->name != nullptr; ++f) {
    const std::string path = od_platform::ResolveDosName(dir, f->name);
    FoundFile file;
    const bool here = StatRegularFile(path, &file);
    r->Line(std::string("  ") + (here ? "found   " : "missing ") + f->name +
            " (" + f->about + ")" +
            (here || f->required ? "" : ", not needed"));
    // Required files are gathered into one problem, such as "a.dat, b.dat"; a missing optional
    // file shows only in its own line.
    if (!here && f->required) {
      missing += (missing.empty() ? "" : ", ") + std::string(f->name);
    }
  }
  if (!missing.empty()) {
    r->Problem("missing from the door directory: " + missing +
               "; copy them there (an install puts them in "
               "/usr/share/zbx)");
  }
}

void ReportConfiguration(const StartupPlan& plan, const std::string& start_dir,
                         Report* r) {
  if (plan.config_status == ConfigFileStatus::kMissingNamed) {
    r->Problem(std::string("the configuration file \"") +
               plan.od.od_config_filename +
               "\" named with -C cannot be read; check the name and its "
               "permissions");
  }
  // Having no door.cfg at all is fine, so this status alone is no problem. It becomes one only
  // when stat() finds something under that name.
  if (plan.config_read && plan.config_status == ConfigFileStatus::kMissingDefault) {
    // There but not readable: the door would quietly run on defaults.
    const std::string there = od_platform::ResolveDosName("", "door.cfg");
    struct stat info {};
    if (::stat(there.c_str(), &info) == 0) {
      // The stat() above succeeded, so errno explains nothing. A plain file that still could not
      // be read is put down to permissions.
      const std::string why = S_ISDIR(info.st_mode)   ? "it is a directory"
                              : S_ISREG(info.st_mode) ? std::strerror(EACCES)
                                                      : "it is no plain file";
      r->Problem("door.cfg in " + start_dir + " cannot be read (" + why +
                 "), so none of its settings would be used; make it a file "
                 "the user the BBS runs doors as can read");
    }
  }
  for (const std::string& k : plan.held.unknown_keywords) {
    r->Warning("door.cfg " + k + " is no keyword the door knows; the line "
               "is ignored");
  }
  for (int line : plan.held.long_lines) {
    r->Warning("door.cfg line " + std::to_string(line) +
               " is longer than 256 characters; the rest is read as a line "
               "of its own, so a path there is cut");
  }
  const StartupFacts& facts = ODState().startup;
  if (plan.held.bbs_dir_line > 0 && !facts.info_path.empty()) {
    r->Warning("BBSDir in door.cfg (line " +
               std::to_string(plan.held.bbs_dir_line) + ") overrides -D \"" +
               facts.info_path + "\": the drop file is looked for in \"" +
               plan.info_path +
               "\"; with one door.cfg for all nodes, give each node -D and "
               "leave BBSDir out");
  }
}

void ReportCaller(const StartupPlan& plan, Report* r) {
  const OdControl& od = plan.od;
  r->Line("Caller: \"" + std::string(fixed_text::View(od.user_name)) +
          "\", node " + std::to_string(od.od_node) + ", " +
          std::to_string(od.user_timelimit) + " minutes left" +
          (plan.drop.minutes_cut ? " (cut by the maximum door time)" : "") +
          ", security " + std::to_string(od.user_security) + ", ANSI " +
          (od.user_ansi ? "yes" : "no") + ", AVATAR " +
          (od.user_avatar ? "yes" : "no"));
  // What the caller has comes from the plan; what the door demands comes from od_control.
  if (!od.user_ansi && od_control.od_check_needs_ansi) {
    r->Problem(
        plan.caller == CallerSetup::kDropFile
            ? "the caller has no ANSI graphics, and this door turns such "
              "callers away: the drop file " + plan.drop.path +
                  " says so, and its graphics flag replaces -G; set the "
                  "caller's terminal to ANSI on the BBS"
            : "the caller has no ANSI graphics, and this door turns such "
              "callers away; leave -G 0 / -G N off the command line");
  }
  // The sysop may still change the offered name, so looking it up now would prove nothing.
  if (plan.drop.name_prompt_due) {
    r->Line("  (local mode: the sysop is asked for a name, offering this one)");
  } else if (od_control.od_check_caller != nullptr && plan.door_dir_enterable) {
    // Starts empty so that it is a valid string even if the hook writes nothing. The hook's text
    // is shown as a line either way and is also the problem when it returns false.
    char about[512] = "";
    const bool found = od_control.od_check_caller(
        plan.door_dir.c_str(), od.user_name, about, sizeof about);
    r->Line(std::string("  ") + about);
    if (!found) r->Problem(about);
  }
}

void ReportAccess(const StartupPlan& plan, const std::string& user, Report* r) {
  r->Line("Write access, as " + user + ":");
  // An empty directory makes CheckWriteAccess skip that part, while the log is still tried.
  const std::vector<AccessFinding> findings = CheckWriteAccess(
      plan.door_dir_enterable ? plan.door_dir : std::string(), plan.log_path,
      user);
  for (const AccessFinding& f : findings) {
    r->Line("  " + f.line);
    if (!f.problem.empty()) r->Problem(f.problem);
    if (!f.warning.empty()) r->Warning(f.warning);
  }
}

// Takes on `name`'s user and groups for good. False, with `err`, when it
// is not a user here or this process may not (only root may).
bool BecomeUser(const std::string& name, std::string* err) {
  const passwd* pw = ::getpwnam(name.c_str());
  if (pw == nullptr) {
    *err = "no such user";
    return false;
  }
  if (::geteuid() != 0 && pw->pw_uid != ::geteuid()) {
    *err = "only root can check as another user; run -CHECK as " + name;
    return false;
  }
  // The order matters: setting groups and group id needs root's rights, which setuid() gives up,
  // so it comes last. Called by root it also replaces the real and saved ids, leaving no way back.
  // The chain stops at the first failure, so errno below belongs to that call.
  if (::initgroups(pw->pw_name, pw->pw_gid) != 0 || ::setgid(pw->pw_gid) != 0 ||
      ::setuid(pw->pw_uid) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  return true;
}

// The arguments without "--as USER", which -CHECK alone reads.
std::vector<std::string> DoorArgs(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Skips the option and the name after it: -D x --as bbs leaves -D x. An --as at the very end
    // just ends the loop.
    if (args[i] == "--as") {
      ++i;
      continue;
    }
    out.push_back(args[i]);
  }
  return out;
}

}  // namespace

SetupCheckResult CheckSetup() {
  Report r;
  PlanInputs in = ProcessPlanInputs();
  in.od.od_config_function = nullptr;  // the program's hook may change things
  const StartupPlan plan = PlanStartup(in);
  const StartupFacts& facts = ODState().startup;
  const std::string user = UserName(::geteuid());

  if (::geteuid() == 0) {
    const std::string bbs_user = LikelyBbsUser(plan);
    std::string args;
    // Each argument is quoted again so that the suggested command can be pasted into a shell and
    // still split into the same words.
    for (const std::string& a : DoorArgs(facts.all_args)) args += " " + ShellWord(a);
    r.Warning("this check runs as root, which may read and write anything; "
              "the BBS runs the door as another user, so check as that "
              "user: sudo -u " + bbs_user + " " + facts.program + args +
              " (or add --as " + bbs_user + ")");
  }
  for (const std::string& o : facts.unknown_options) {
    // ODRunSetupCheck reads this one itself, so it is not reported as ignored.
    if (o == "--as") continue;
    r.Warning("\"" + o + "\" is no option the door knows; it is ignored");
  }

  r.Line("Plan:");
  for (const PlanStep& step : plan.steps) {
    std::string field = step.field;
    // toupper() is defined only for unsigned char values and EOF, hence the inner cast. The change
    // is made on a copy because the plan is const.
    field[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
    r.Line("  " + field + ": " + step.value +
           (step.from.empty() ? "" : " (" + step.from + ")"));
  }
  ReportConfiguration(plan, in.start_dir, &r);

  if (!plan.door_dir_enterable) {
    r.Problem("DoorDir \"" + *plan.held.door_dir +
              "\" is not a directory the door can enter; fix DoorDir in "
              "the configuration file");
  }
  r.Line("Door files in " + plan.door_dir + ":");
  if (plan.door_dir_enterable) {
    ReportFiles(plan.door_dir, od_control.od_check_files, &r);
  }

  // When the file named with -C is missing, its problem is already reported, and a search without
  // its settings could mislead.
  if (plan.config_status != ConfigFileStatus::kMissingNamed) {
    // Local mode comes first since it needs no drop file, then a custom file already read; only
    // the remaining case lists the search.
    if (plan.od.od_force_local) {
      r.Line("Drop file: none needed (local mode)");
    } else if (plan.held.custom_file_read) {
      r.Line("Drop file: the custom drop file of the configuration (read)");
    } else {
      r.Line("Drop-file search:");
      std::vector<std::string> search;
      ReportDropSearch(plan, &search);
      for (const std::string& line : search) r.Line(line);
      if (plan.caller == CallerSetup::kDropFile) {
        r.Line("Drop file: " + plan.drop.path + ", read as " +
               DropKindName(plan.od.od_info_type));
      } else if (plan.caller == CallerSetup::kRemoteWithoutDropFile) {
        // Not a problem: the options given stand in for the drop file, and any drop-file error is
        // shown only for information.
        r.Line("Drop file: none usable" +
               (plan.drop_error.empty() ? "" : " (" + plan.drop_error + ")") +
               "; -B and -P given, so the door runs without one");
      } else {
        const std::string why = NoDropFileReason(plan, user);
        r.Line("Drop file: none usable: " + why);
        r.Problem("Unable to read door information (drop) file: " + why);
      }
    }
  }
  // Caller, channel and console are reported only when the plan settled on a caller and did not
  // fail.
  if (plan.caller != CallerSetup::kNoDropFile && plan.failure.empty()) {
    ReportCaller(plan, &r);
    if (!plan.channel.problem.empty()) r.Problem(plan.channel.problem);
    if (plan.console.fatal) {
      // A local call without a terminal gets advice on what to do; other console failures pass on
      // the plan's own reason.
      r.Problem(plan.channel.kind == ChannelKind::kLocal &&
                        plan.console.why.starts_with("Local mode")
                    ? "a local call needs a terminal to run in; start the "
                      "door from one"
                    : "the terminal cannot be the console: " + plan.console.why);
    }
  }
  // Runs whatever the drop-file search found, so one check can show access problems along with the
  // others.
  ReportAccess(plan, user, &r);
  return r.Finish(od_control.od_prog_name);
}

// Does not return: each path ends in std::exit(), with 0 only when the door would start.
void ODRunSetupCheck() {
  const StartupFacts& facts = ODState().startup;
  // The first --as counts, wherever it stands among the arguments.
  const auto as = std::find(facts.all_args.begin(), facts.all_args.end(), "--as");
  if (as != facts.all_args.end()) {
    // Root checks as the BBS's user: the same process, that user's rights.
    std::string err;
    // Tested before the iterator is advanced and read, since --as may be the last argument.
    if (as + 1 == facts.all_args.end()) {
      err = "--as needs the name of the user the BBS runs doors as";
    } else if (!BecomeUser(*(as + 1), &err)) {
      err = "-CHECK --as " + *(as + 1) + ": " + err;
    }
    // Stops here rather than checking as the wrong user, whose rights could give a different
    // verdict.
    if (!err.empty()) {
      std::fprintf(stdout, "%s: %s\n", od_control.od_prog_name, err.c_str());
      std::exit(1);
    }
  }
  // Must follow the change of user, because the plan, the user name in the messages and the access
  // tries all use the current rights.
  const SetupCheckResult result = CheckSetup();
  std::fwrite(result.report.data(), 1, result.report.size(), stdout);
  std::fflush(stdout);
  std::exit(result.would_start ? 0 : 1);
}

}  // namespace kit
