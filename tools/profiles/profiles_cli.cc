/*
 * Runs one zbx-profiles command per call: RunProfilesTool takes the leading options, enters the
 * door directory and passes the remaining words to the command's function. Commands that report
 * read the store into a byte string and work on the records decoded from it. Commands that modify
 * it give Change two lambdas, one that edits the store's bytes and one that words the success
 * message. The Context made at the start carries the streams, the colour and paging choices and
 * the directories, and the returned number becomes the exit status.
 */
#include "tools/profiles/profiles_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <functional>
#include <optional>
#include <sstream>

#include "data/profile_io.h"
#include "data/profile_merge.h"
#include "data/open_exclusive.h"
#include "fixed_text.h"
#include "kit/platform/unique_fd.h"
#include "tools/profiles/door_setup.h"
#include "tools/profiles/export_cmd.h"
#include "tools/profiles/field_codec.h"
#include "tools/profiles/import_input.h"
#include "tools/profiles/list_view.h"
#include "tools/profiles/pager.h"
#include "tools/profiles/profile_formats.h"
#include "tools/profiles/store_check.h"
#include "tools/profiles/store_commands.h"
#include "tools/profiles/tool_context.h"

namespace profiles_tool {
namespace {


// The options list and show share; the one argument left goes to `word`.
bool ViewArgs(Context& c, const std::vector<std::string>& args, bool show,
              ViewOptions* options, std::string* word, int* status) {
  // Colour comes from the context, not from an argument; order and markup keep their defaults
  // unless a word sets them.
  options->color = c.color;
  for (std::size_t k = 0; k < args.size(); ++k) {
    // The value is checked before it is taken, so a `--sort` at the end or `--sort size` falls to
    // the next branch and gets its own message.
    if (args[k] == "--sort" && k + 1 < args.size() &&
        (args[k + 1] == "name" || args[k + 1] == "index")) {
      options->order =
          args[++k] == "name" ? ListOrder::kName : ListOrder::kIndex;
    } else if (args[k] == "--sort") {
      *status = Usage(c, "--sort takes name or index");
      return false;
    } else if (show && args[k] == "--markup") {
      options->markup = true;
    } else if (word->empty() && !args[k].starts_with("--") && !args[k].empty()) {
      *word = args[k];
    } else {
      *status = Usage(c, show ? "show takes NAME (or a PATTERN), --sort and "
                                "--markup"
                              : "list takes a PATTERN and --sort name|index");
      return false;
    }
  }
  if (show && word->empty()) {
    *status = Usage(c, "show needs the profile's NAME");
    return false;
  }
  return true;
}

// The pattern is parsed straight into the options, where Choose and the closing count of ListText
// both read it. Without one it stays empty and matches every profile.
int List(Context& c, const std::vector<std::string>& args) {
  ViewOptions options;
  int status = kExitOk;
  if (!ViewArgs(c, args, false, &options, &options.pattern, &status)) {
    return status;
  }
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  PageOut(ListText(Records(bytes), options), c.page, c.out, c.err);
  return kExitOk;
}

// Tries the argument as a whole name first and as a pattern only when no name equals it. Showing
// "Nova" therefore does not also print "Nova Reyes" as long as a profile called just "Nova"
// exists.
int Show(Context& c, const std::vector<std::string>& args) {
  ViewOptions options;
  std::string name;
  int status = kExitOk;
  if (!ViewArgs(c, args, true, &options, &name, &status)) return status;
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  const std::vector<prf> records = Records(bytes);
  // The profiles of NAME, as the door matches names; else those that
  // hold it somewhere.
  std::vector<std::size_t> chosen;
  // `options.pattern` is still empty here, so Choose returns every record in the wanted order, and
  // the filter keeps that order.
  for (const std::size_t i : Choose(records, options)) {
    if (fixed_text::EqualIgnoringAsciiCase(NameOf(records[i]), name)) {
      chosen.push_back(i);
    }
  }
  if (chosen.empty()) {
    // Setting the pattern turns the same call into a search of names and lines.
    options.pattern = name;
    chosen = Choose(records, options);
  }
  if (chosen.empty()) {
    c.err << "zbx-profiles: no profile is named \"" << name
          << "\" or holds it; `zbx-profiles list` shows the stored names\n";
    return kExitFailed;
  }
  PageOut(ShowText(records, chosen, options), c.page, c.out, c.err);
  return kExitOk;
}

// Without --index every profile of the name goes; with it only that one. The name is required
// either way.
int Remove(Context& c, const std::vector<std::string>& args) {
  std::string name;
  std::optional<long> index;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--index") {
      if (k + 1 >= args.size()) return Usage(c, "--index needs a number");
      char* end = nullptr;
      const long n = std::strtol(args[k + 1].c_str(), &end, 10);
      // Three refusals: no digits at all, something behind them as in "3x", and numbers below 1.
      if (end == args[k + 1].c_str() || *end != '\0' || n < 1) {
        return Usage(c, "--index takes a profile number from `list` (1 on)");
      }
      index = n;
      ++k;
    } else if (name.empty() && !args[k].starts_with("--")) {
      name = args[k];
    } else {
      return Usage(c, "remove takes NAME and, for one profile, --index N");
    }
  }
  if (name.empty()) return Usage(c, "remove needs the profile's NAME");
  if (!StoreExists(c)) return kExitFailed;
  if (index) {
    // `list` counts from 1 and the store from 0, so --index 3 is record 2. The name goes along
    // because numbers shift when an earlier profile is removed, and N may go only while it is
    // still NAME's.
    const auto at = static_cast<std::size_t>(*index - 1);
    return Change(
        c,
        [&](std::string* file, std::string* err) {
          return profile_merge::RemoveAt(at, name, file, err);
        },
        [&] { return "removed profile " + std::to_string(*index) + " (\"" +
                     Printable(name) + "\")"; });
  }
  // Filled in by the first lambda and read by the second. The message has to be a lambda for that
  // reason: as a string built here it would report 0.
  int removed = 0;
  return Change(
      c,
      [&](std::string* file, std::string* err) {
        return profile_merge::RemoveByName(name, file, &removed, err);
      },
      [&] {
        return "removed " + std::to_string(removed) +
               (removed == 1 ? " profile" : " profiles") + " named \"" +
               Printable(name) + "\"";
      });
}

// Renames all profiles of the old name together; the count travels from the edit to the message as
// it does in Remove.
int Rename(Context& c, const std::string& from, const std::string& to) {
  if (!StoreExists(c)) return kExitFailed;
  int renamed = 0;
  return Change(
      c,
      [&](std::string* file, std::string* err) {
        return profile_merge::Rename(from, to, file, &renamed, err);
      },
      [&] {
        return "renamed " + std::to_string(renamed) +
               (renamed == 1 ? " profile" : " profiles") + " to \"" +
               Printable(to) + "\"";
      });
}

int Export(Context& c, bool json) {
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  const std::vector<prf> records = Records(bytes);
  // The export alone goes to standard output. The note about leftover bytes goes to the error
  // stream, so a redirected export can still be imported.
  c.out << (json ? ExportJson(records) : ExportText(records));
  if (bytes.size() % kRecord != 0) {
    c.err << "zbx-profiles: note: the " << bytes.size() % kRecord
          << " bytes after the last whole record are not exported\n";
  }
  return kExitOk;
}

// "profile 3 ("Old 1")", as `list` numbers them.
std::string StoredProfile(std::string_view file, std::size_t index) {
  // Decodes a single record at its byte offset. The index must lie below the number of whole
  // records in `file`, or the span would reach past its end.
  const prf r = profile_record::Decode(std::as_bytes(
      std::span<const char>(file.data() + index * kRecord, kRecord)));
  return "profile " + std::to_string(index + 1) + " (\"" +
         Printable(NameOf(r)) + "\")";
}

// One line per profile the import replaces, each ending in "\n".
std::string Replacements(std::span<const prf> records,
                         const profile_merge::ImportPlan& plan,
                         std::string_view file, const char* verb) {
  std::string lines;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A negative target means the profile is added, so there is no stored one to name.
    if (plan.target[i] < 0) continue;
    lines += std::string("  ") + verb + " " +
             StoredProfile(file, static_cast<std::size_t>(plan.target[i])) +
             " with \"" + Printable(NameOf(records[i])) + "\"\n";
  }
  return lines;
}

// The input is read and parsed to its end before the store is looked at, so an error anywhere in
// it means that nothing is imported. After that a dry run only plans and prints, while a real run
// plans and applies within one Change.
int Import(Context& c, const std::vector<std::string>& args) {
  std::string path;
  bool dry_run = false, replace = false;
  for (const std::string& a : args) {
    if (a == "--dry-run") {
      dry_run = true;
    } else if (a == "--replace") {
      replace = true;
    } else if (path.empty() && (a == "-" || !a.starts_with("--"))) {
      path = a;
    } else {
      return Usage(c, "import takes FILE (or -), --dry-run and --replace");
    }
  }
  if (path.empty()) return Usage(c, "import needs the FILE to read (- for stdin)");
  // The process may have moved to the door directory by now, so a relative path is resolved
  // against the directory the user started in.
  const std::string file = FromStartDir(c, path);
  const std::string shown = path == "-" ? "standard input" : path;
  kit::UniqueFd fd;
  std::string why;
  if (!OpenImportInput(file, shown, kImportByteLimit, &fd, &why)) {
    c.err << "zbx-profiles: " << why << "\nNothing was imported.\n";
    return kExitFailed;
  }
  CappedInput input(fd.get(), kImportByteLimit);
  std::istream stream(&input);
  std::vector<prf> records;
  std::string err;
  const bool parsed = ParseImport(stream, path == "-" ? "stdin" : path,
                                  kMaxImportProfiles, &records, &err);
  // The input's own state goes before the parser's message: after a limit or a read error the
  // parser may have seen only a part and blame the wrong thing.
  if (input.over_limit()) {
    err = TooLargeMessage(shown, kImportByteLimit);
  } else if (input.error() != 0) {
    err = "cannot read " + shown + ": " + std::strerror(input.error());
  }
  // `err` is tested as well, because a parse can succeed on the part that was read.
  if (!parsed || !err.empty()) {
    c.err << "zbx-profiles: " << err << "\nNothing was imported.\n";
    return kExitFailed;
  }

  if (dry_run) {
    std::string bytes;
    struct stat info {};
    // No store yet: the import would make one. A link to nothing is named.
    if (::lstat(kFile, &info) == 0 && !ReadStore(c, &bytes)) return kExitFailed;
    // Whole division drops a partial record at the end: two and a half records become two. With no
    // store `bytes` is empty and every profile counts as added.
    bytes.resize(bytes.size() / kRecord * kRecord);
    profile_merge::ImportPlan plan;
    // Uses the same planner as the real import, so the preview follows the same rules. It
    // describes the store as it is now; a later run plans afresh.
    if (!profile_merge::PlanImport(records, bytes, &plan, &err)) {
      c.err << "zbx-profiles: " << err << "\nNothing would be imported.\n";
      return kExitFailed;
    }
    c.out << Replacements(records, plan, bytes, "would replace");
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (plan.target[i] < 0) {
        c.out << "  would add \"" << Printable(NameOf(records[i])) << "\"\n";
      }
    }
    c.out << "import would store " << records.size() << " profiles: "
          << plan.replaced << " replaced, " << plan.appended
          << " added; nothing changed (--dry-run)\n";
    return kExitOk;
  }

  // Declared outside the lambdas because the first fills them and the second prints them.
  profile_merge::ImportPlan plan;
  std::string replaced;
  return Change(
      c,
      [&](std::string* now, std::string* why) {
        // The plan needs whole records. Cutting the string here also means that the bytes of a
        // torn tail are not part of what the edit hands back.
        now->resize(now->size() / kRecord * kRecord);
        // Planned on the bytes Change hands over, not on an earlier copy, since another node may
        // have saved in the meantime and moved or renamed the targets.
        if (!profile_merge::PlanImport(records, *now, &plan, why)) return false;
        // Replacing loses stored text, so it must be asked for. Returning false with the list in
        // `why` gives up the edit before ApplyImport has run; an import that only adds needs no
        // flag.
        if (plan.replaced > 0 && !replace) {
          *why = "the import would replace " + std::to_string(plan.replaced) +
                 (plan.replaced == 1 ? " stored profile" : " stored profiles") +
                 ":\n" + Replacements(records, plan, *now, "would replace") +
                 "run it again with --replace to replace them (--dry-run "
                 "shows every change)";
          return false;
        }
        // Must come before ApplyImport: these lines name the stored profiles about to be
        // overwritten, and afterwards the same positions hold the new ones.
        replaced = Replacements(records, plan, *now, "replaced");
        profile_merge::ApplyImport(records, plan, now);
        return true;
      },
      [&] {
        return replaced + "imported " + std::to_string(records.size()) +
               " profiles: " + std::to_string(plan.replaced) + " replaced, " +
               std::to_string(plan.appended) + " added";
      });
}

// Notes are printed but not counted, so a store with nothing but notes still ends with "all is
// well" and exit status 0.
int Check(Context& c) {
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  int problems = 0;
  for (const Finding& f : CheckStore(bytes)) {
    c.out << "profile.lst: " << (f.problem ? "" : "note: ") << f.text << "\n";
    if (f.problem) ++problems;
  }
  // Counts whole records; a partial one at the end does not raise the number.
  const std::size_t count = bytes.size() / kRecord;
  c.out << "profile.lst: " << count << (count == 1 ? " profile, " : " profiles, ")
        << (problems == 0 ? std::string("all is well")
                          : std::to_string(problems) +
                                (problems == 1 ? " problem" : " problems"))
        << "\n";
  return problems == 0 ? kExitOk : kExitFailed;
}

}  // namespace

const std::string& ProfilesHelpText() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::string kText =
      "Usage: zbx-profiles [-d DIR] COMMAND\n"
      "Looks after the door's shared profile.lst, safely while callers are on\n"
      "any node: every change is made under the door's own lock and saved\n"
      "atomically into the file as the other nodes left it.\n"
      "\n"
      "  -d DIR, --dir DIR     the door directory (default: the current one)\n"
      "\n"
      "Commands:\n"
      "  list [PATTERN] [--sort name|index]\n"
      "                        one line per profile: number, name, lines\n"
      "                        filled, first line, cut to 80 columns and\n"
      "                        without colour markup (in colour and paged on\n"
      "                        a terminal); PATTERN keeps the profiles whose\n"
      "                        name or text holds it, in any case\n"
      "  show NAME [--sort name|index] [--markup]\n"
      "                        the 16 lines of every profile of NAME (else of\n"
      "                        those that hold it), as callers see them;\n"
      "                        --markup: the colour markup as written\n"
      "  remove NAME           remove every profile of NAME\n"
      "  remove NAME --index N remove only profile N (from `list`), which must\n"
      "                        still be NAME's\n"
      "  rename OLD NEW        give OLD's profiles the name NEW (1-30 bytes)\n"
      "  edit NAME LINE TEXT [--index N]\n"
      "                        line LINE (1-16) of NAME's profile becomes TEXT\n"
      "                        (at most 47 bytes; \"\" blanks it)\n"
      "  export [--json]       every profile as text (or JSON) on stdout\n"
      "  export --html [FILE]  a web page of every profile as callers see it\n"
      "                        (--title TEXT, --sort name|index, --with-art)\n"
      "  export --ans [FILE]   an ANSI bulletin of the newest profiles\n"
      "                        (--count N, --sort name|index, --avatar)\n"
      "  import FILE [--dry-run] [--replace]\n"
      "                        store the profiles in FILE (text or JSON, as\n"
      "                        export writes; - reads stdin; at most 64 MiB):\n"
      "                        each is added, or replaces the profile of its\n"
      "                        name, which takes --replace; --dry-run lists\n"
      "                        what would be added and replaced\n"
      "  check [--repair]      look for damage and for text that would upset\n"
      "                        a caller's terminal; exit 1 when anything is\n"
      "                        wrong; --repair rewrites a torn store keeping\n"
      "                        every whole record\n"
      "  backup FILE           every whole record into FILE, under the lock\n"
      "  restore FILE          put a backup back, through the door's save\n"
      "  init DIR [--user USER] [--force]\n"
      "                        make a door directory for the BBS's user: the\n"
      "                        screen files, door.cfg and an empty store,\n"
      "                        group-writable and setgid (--from DIR: where\n"
      "                        the screen files are, else " ZBX_SHARE_DIR ")\n"
      "\n"
      "Names match without regard to case, as the door matches callers.\n"
      "Exit status: 0 done (check: all is well), 1 failed or problems found,\n"
      "2 wrong usage.\n";
  return kText;
}

// Options are recognised only while `args` is still empty, that is before the command word.
// Everything from there on is collected untouched for the command, apart from a late -d, which is
// refused.
int RunProfilesTool(const std::vector<std::string>& all, std::ostream& out,
                    std::ostream& err, bool color, bool page) {
  Context c{out, err, color, page, {}, {}};
  std::vector<std::string> args;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const std::string& a = all[k];
    if (args.empty() && (a == "-h" || a == "--help" || a == "help")) {
      out << ProfilesHelpText();
      return kExitOk;
    }
    if (args.empty() && (a == "-d" || a == "--dir")) {
      if (k + 1 >= all.size()) return Usage(c, a + " needs the door directory");
      // Only remembered here; the directory is entered after the whole line has been read, so a
      // usage error leaves the process where it was. A second -d replaces the first.
      c.dir = all[++k];
      continue;
    }
    if (a == "-d" || a == "--dir") {
      return Usage(c, a + " DIR goes before the command");
    }
    args.push_back(a);
  }
  if (args.empty()) return Usage(c, "no command given");
  // Must run before chdir, as relative file arguments such as the one for `import` are resolved
  // against this directory.
  od_platform::GetCurrentDir(&c.start_dir);
  // From here on the store is opened by its bare name in the current directory, so a failed change
  // must stop the run: the command would otherwise work on a store in the wrong place.
  if (!c.dir.empty() && ::chdir(c.dir.c_str()) != 0) {
    err << "zbx-profiles: cannot enter " << c.dir << ": "
        << std::strerror(errno) << "\n";
    return kExitFailed;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "list") return List(c, rest);
  if (command == "show") return Show(c, rest);
  if (command == "remove") return Remove(c, rest);
  // Commands with a fixed number of words test it here. A mismatch falls through every branch to
  // the usage message at the end.
  if (command == "rename" && rest.size() == 2) {
    return Rename(c, rest[0], rest[1]);
  }
  // Asked before the plain exports, so that the web page and bulletin options reach their own
  // command.
  if (command == "export" && IsScreenExport(rest)) {
    return RunScreenExport(rest, c.start_dir, c.out, c.err);
  }
  if (command == "export" && rest.empty()) return Export(c, false);
  if (command == "export" && rest.size() == 1 && rest[0] == "--json") {
    return Export(c, true);
  }
  if (command == "import") return Import(c, rest);
  if (command == "check" && rest.empty()) return Check(c);
  if (command == "check" && rest == std::vector<std::string>{"--repair"}) {
    return Repair(c);
  }
  if (command == "backup") return Backup(c, rest);
  if (command == "restore") return Restore(c, rest);
  if (command == "edit") return Edit(c, rest);
  if (command == "init") return Init(c, rest);
  const bool known = command == "list" || command == "show" ||
                     command == "rename" || command == "export" ||
                     command == "import" || command == "check";
  // Tells a known command with wrong words from a misspelt one: `rename A` gives "wrong arguments
  // for rename", `renam A B` gives "unknown command".
  return Usage(c, known ? "wrong arguments for " + command
                        : "unknown command \"" + command + "\"");
}

}  // namespace profiles_tool
