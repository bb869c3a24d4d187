#include "tools/profiles/profiles_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

#include "data/profile_io.h"
#include "data/profile_merge.h"
#include "data/open_exclusive.h"
#include "fixed_text.h"
#include "kit/screen/attr_table.h"
#include "kit/output/color_markup.h"
#include "screens/profile_paint.h"
#include "tools/profiles/field_codec.h"
#include "tools/profiles/profile_formats.h"
#include "tools/profiles/store_check.h"

namespace profiles_tool {
namespace {

constexpr char kFile[] = "profile.lst";
constexpr std::size_t kRecord = profile_record::kRecordSize;

struct Context {
  std::ostream& out;
  std::ostream& err;
  bool color;
  std::string dir;        // as given, for messages
  std::string start_dir;  // where the sysop ran the tool, before -d
};

int Usage(Context& c, const std::string& why) {
  c.err << "zbx-profiles: " << why << "\nRun `zbx-profiles --help` for the "
        << "commands.\n";
  return kExitUsage;
}

std::string InDir(const Context& c) {
  return c.dir.empty() ? std::string("the current directory")
                       : "\"" + c.dir + "\"";
}

void SayNoStore(Context& c) {
  c.err << "zbx-profiles: no profile.lst in " << InDir(c)
        << "; name the door directory with -d DIR (the door creates "
           "the file on its first run)\n";
}

// A removal or rename has nothing to work on without a store; making an
// empty one (owned by whoever ran the tool) would only hide a wrong -d.
bool StoreExists(Context& c) {
  struct stat info {};
  if (::stat(kFile, &info) == 0) return true;
  SayNoStore(c);
  return false;
}

// The store's bytes as the door would read them (shared lock, waiting for
// a save in progress). False after telling the sysop why not.
bool ReadStore(Context& c, std::string* bytes, int attempts_left = 20) {
  ExclusiveFile file =
      OpenExclusiveFile(kFile, "rb", profile_io::kWaitSeconds);
  if (!file) {
    switch (file.status.code()) {
      case od_platform::StatusCode::kNotFound:
        SayNoStore(c);
        break;
      case od_platform::StatusCode::kBusy:
        c.err << "zbx-profiles: profile.lst stayed locked by another node for "
                 "10 seconds; try again\n";
        break;
      default:
        c.err << "zbx-profiles: profile.lst in " << InDir(c)
              << " cannot be opened: " << file.status.why()
              << "; check its owner and mode\n";
        break;
    }
    return false;
  }
  const od_platform::Status read = file.ReadAll(bytes);
  if (read.ok()) return true;
  // Another machine saved meanwhile: the door reads again, and so do we.
  if (read.code() == od_platform::StatusCode::kReplaced && attempts_left > 0) {
    return ReadStore(c, bytes, attempts_left - 1);
  }
  c.err << "zbx-profiles: profile.lst cannot be read\n";
  return false;
}

std::vector<prf> Records(std::string_view bytes) {
  std::vector<prf> records;
  for (std::size_t k = 0; k + kRecord <= bytes.size(); k += kRecord) {
    records.push_back(profile_record::Decode(
        std::as_bytes(std::span<const char>(bytes.data() + k, kRecord))));
  }
  return records;
}

// Makes a change through the door's save. `done` says what happened.
int Change(Context& c, const profile_io::FileChange& change,
           const std::function<std::string()>& done) {
  od_platform::Status in_place;
  const od_platform::Status saved =
      profile_io::Change(kFile, od_platform::SystemClock(), change, &in_place);
  if (saved.ok()) {
    c.out << done() << "\n";
    if (!in_place.ok()) {
      c.err << "zbx-profiles: " << in_place.message()
            << "; saved in place, not atomically: let the directory take new "
               "files\n";
    }
    return kExitOk;
  }
  if (saved.code() == od_platform::StatusCode::kBusy) {
    c.err << "zbx-profiles: profile.lst stayed locked by another node for "
             "10 seconds; nothing changed, try again\n";
    return kExitFailed;
  }
  c.err << "zbx-profiles: " << saved.message() << "; nothing changed\n";
  return kExitFailed;
}

std::string_view NameOf(const prf& r) { return fixed_text::View(r.player_name); }
std::string_view LineOf(const prf& r, int k) {
  return fixed_text::View(r.data[k].line);
}

int FilledLines(const prf& r) {
  int n = 0;
  for (int k = 0; k < profile_record::kShownLines; ++k) {
    if (!LineOf(r, k).empty()) ++n;
  }
  return n;
}

int List(Context& c) {
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  const std::vector<prf> records = Records(bytes);
  c.out << "   #  Name                            Lines  First line\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string name = Printable(NameOf(records[i]));
    char head[64];
    std::snprintf(head, sizeof head, "%4zu  ", i + 1);
    c.out << head << name;
    // Pad by characters, not bytes: glyphs are several UTF-8 bytes.
    const std::size_t shown = NameOf(records[i]).size();
    c.out << std::string(shown < 30 ? 30 - shown : 0, ' ');
    std::snprintf(head, sizeof head, "  %5d  ", FilledLines(records[i]));
    c.out << head << Printable(LineOf(records[i], 0)) << "\n";
  }
  c.out << records.size() << (records.size() == 1 ? " profile" : " profiles")
        << "\n";
  return kExitOk;
}

std::uint8_t Attr(int foreground, int background) {
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

// A field as callers see it on the profile screen: its bar's colour, the
// text's markup turned into colour, the rest of the bar behind it.
std::string AsItLooks(std::string_view text, std::uint8_t bar, int width) {
  std::string out;
  int attr = -1;
  const auto set = [&](std::uint8_t to) {
    const kit::SgrList sgr = kit::SgrChange(attr, to);
    if (sgr.count > 0) {
      out += "\x1b[";
      for (int k = 0; k < sgr.count; ++k) {
        if (k > 0) out += ';';
        out += std::to_string(sgr.params[static_cast<std::size_t>(k)]);
      }
      out += 'm';
    }
    attr = to;
  };
  set(bar);
  int shown = 0;
  for (const kit::MarkupPiece& piece : kit::ParseColorMarkup(text)) {
    if (piece.is_color) {
      set(piece.attr);
    } else {
      out += Printable(piece.text);
      shown += static_cast<int>(piece.text.size());
    }
  }
  if (shown < width) {
    set(bar);
    out.append(static_cast<std::size_t>(width - shown), ' ');
  }
  out += "\x1b[0m";
  return out;
}

int Show(Context& c, const std::string& name) {
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  const std::vector<prf> records = Records(bytes);
  int shown = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!fixed_text::EqualIgnoringAsciiCase(NameOf(records[i]), name)) continue;
    ++shown;
    c.out << "Profile " << i + 1 << ": " << Printable(NameOf(records[i]))
          << "\n";
    for (int k = 0; k < profile_record::kShownLines; ++k) {
      char number[8];
      std::snprintf(number, sizeof number, "%3d  ", k + 1);
      c.out << number << Printable(LineOf(records[i], k)) << "\n";
    }
    if (c.color) {
      c.out << "As callers see it:\n     "
            << AsItLooks(NameOf(records[i]),
                         Attr(screens::kNameBarColors[0],
                              screens::kNameBarColors[1]),
                         screens::kNameBarWidth)
            << "\n";
      for (int k = 0; k < profile_record::kShownLines; ++k) {
        const int row = screens::kFirstLineRow + k;
        c.out << "     "
              << AsItLooks(LineOf(records[i], k),
                           Attr(screens::kLineBarForeground,
                                screens::LineBarBackground(row)),
                           screens::kLineBarWidth)
              << "\n";
      }
    }
  }
  if (shown == 0) {
    c.err << "zbx-profiles: no profile is named \"" << name
          << "\"; `zbx-profiles list` shows the stored names\n";
    return kExitFailed;
  }
  return kExitOk;
}

int Remove(Context& c, const std::vector<std::string>& args) {
  std::string name;
  std::optional<long> index;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--index") {
      if (k + 1 >= args.size()) return Usage(c, "--index needs a number");
      char* end = nullptr;
      const long n = std::strtol(args[k + 1].c_str(), &end, 10);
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
    const auto at = static_cast<std::size_t>(*index - 1);
    return Change(
        c,
        [&](std::string* file, std::string* err) {
          return profile_merge::RemoveAt(at, name, file, err);
        },
        [&] { return "removed profile " + std::to_string(*index) + " (\"" +
                     Printable(name) + "\")"; });
  }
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
  c.out << (json ? ExportJson(records) : ExportText(records));
  if (bytes.size() % kRecord != 0) {
    c.err << "zbx-profiles: note: the " << bytes.size() % kRecord
          << " bytes after the last whole record are not exported\n";
  }
  return kExitOk;
}

// The whole of `path`; false with the reason in `why` (`shown` names it).
bool ReadFile(const std::string& path, const std::string& shown,
              std::string* text, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *why = "cannot open " + shown + ": " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    text->append(buffer, n);
  }
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) *why = "cannot read " + shown + ": " + std::strerror(error);
  return !failed;
}

int Import(Context& c, const std::string& path) {
  std::string text;
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    // Named from where the sysop stands, not from the door directory.
    const std::string file = path.starts_with('/') || c.start_dir.empty()
                                 ? path
                                 : c.start_dir + "/" + path;
    std::string why;
    if (!ReadFile(file, path, &text, &why)) {
      c.err << "zbx-profiles: " << why << "\n";
      return kExitFailed;
    }
  }
  std::vector<prf> records;
  std::string err;
  if (!ParseImport(text, path == "-" ? "stdin" : path, &records, &err)) {
    c.err << "zbx-profiles: " << err << "\nNothing was imported.\n";
    return kExitFailed;
  }
  int replaced = 0, appended = 0;
  return Change(
      c,
      [&](std::string* file, std::string*) {
        profile_merge::Import(records, file, &replaced, &appended);
        return true;
      },
      [&] {
        return "imported " + std::to_string(records.size()) + " profiles: " +
               std::to_string(replaced) + " replaced, " +
               std::to_string(appended) + " added";
      });
}

int Check(Context& c) {
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  int problems = 0;
  for (const Finding& f : CheckStore(bytes)) {
    c.out << "profile.lst: " << (f.problem ? "" : "note: ") << f.text << "\n";
    if (f.problem) ++problems;
  }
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
  static const std::string kText =
      "Usage: zbx-profiles [-d DIR] COMMAND\n"
      "Looks after the door's shared profile.lst, safely while callers are on\n"
      "any node: every change is made under the door's own lock and saved\n"
      "atomically into the file as the other nodes left it.\n"
      "\n"
      "  -d DIR, --dir DIR     the door directory (default: the current one)\n"
      "\n"
      "Commands:\n"
      "  list                  one line per profile: number, name, lines\n"
      "                        filled, first line\n"
      "  show NAME             the 16 lines of every profile of NAME, colour\n"
      "                        markup as written and, on a terminal, as\n"
      "                        callers see it\n"
      "  remove NAME           remove every profile of NAME\n"
      "  remove NAME --index N remove only profile N (from `list`), which must\n"
      "                        still be NAME's\n"
      "  rename OLD NEW        give OLD's profiles the name NEW (1-30 bytes)\n"
      "  export [--json]       every profile as text (or JSON) on stdout\n"
      "  import FILE           store the profiles in FILE (text or JSON, as\n"
      "                        export writes; - reads stdin): each replaces\n"
      "                        the profile of its name, the rest are added\n"
      "  check                 look for damage and for text that would upset\n"
      "                        a caller's terminal; exit 1 when anything is\n"
      "                        wrong\n"
      "\n"
      "Names match without regard to case, as the door matches callers.\n"
      "Exit status: 0 done (check: all is well), 1 failed or problems found,\n"
      "2 wrong usage.\n";
  return kText;
}

int RunProfilesTool(const std::vector<std::string>& all, std::ostream& out,
                    std::ostream& err, bool color) {
  Context c{out, err, color, {}, {}};
  std::vector<std::string> args;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const std::string& a = all[k];
    if (args.empty() && (a == "-h" || a == "--help" || a == "help")) {
      out << ProfilesHelpText();
      return kExitOk;
    }
    if (args.empty() && (a == "-d" || a == "--dir")) {
      if (k + 1 >= all.size()) return Usage(c, a + " needs the door directory");
      c.dir = all[++k];
      continue;
    }
    if (a == "-d" || a == "--dir") {
      return Usage(c, a + " DIR goes before the command");
    }
    args.push_back(a);
  }
  if (args.empty()) return Usage(c, "no command given");
  od_platform::GetCurrentDir(&c.start_dir);
  if (!c.dir.empty() && ::chdir(c.dir.c_str()) != 0) {
    err << "zbx-profiles: cannot enter " << c.dir << ": "
        << std::strerror(errno) << "\n";
    return kExitFailed;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "list" && rest.empty()) return List(c);
  if (command == "show" && rest.size() == 1) return Show(c, rest[0]);
  if (command == "remove") return Remove(c, rest);
  if (command == "rename" && rest.size() == 2) {
    return Rename(c, rest[0], rest[1]);
  }
  if (command == "export" && rest.empty()) return Export(c, false);
  if (command == "export" && rest.size() == 1 && rest[0] == "--json") {
    return Export(c, true);
  }
  if (command == "import" && rest.size() == 1) return Import(c, rest[0]);
  if (command == "check" && rest.empty()) return Check(c);
  const bool known = command == "list" || command == "show" ||
                     command == "rename" || command == "export" ||
                     command == "import" || command == "check";
  return Usage(c, known ? "wrong arguments for " + command
                        : "unknown command \"" + command + "\"");
}

}  // namespace profiles_tool
