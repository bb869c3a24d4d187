/*
 * Turns the profile store into an HTML page or an ANSI or AVATAR bulletin. RunScreenExport parses
 * the arguments, copies the store's bytes under a lock, decodes them and sorts positions instead
 * of records, then passes pointers to the records on to HtmlPage or Bulletin. The result is
 * complete in memory before Write touches the destination, so an earlier failure leaves an
 * existing file alone. The helpers that can fail print their own message, and the caller only
 * picks the exit status. IsScreenExport has to accept the arguments first, since the parser reads
 * args[0] unchecked.
 */
#include "tools/profiles/export_cmd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>

#include "data/open_exclusive.h"
#include "data/profile_io.h"
#include "fixed_text.h"
#include "kit/platform/file_replace.h"
#include "kit/platform/whole_file.h"
#include "od_platform.h"
#include "tools/profiles/export_ans.h"
#include "tools/profiles/export_html.h"
#include "tools/profiles/profiles_cli.h"

namespace profiles_tool {
namespace {

constexpr char kFile[] = "profile.lst";
constexpr char kArtFile[] = "profile.ans";
constexpr std::size_t kRecord = profile_record::kRecordSize;
constexpr std::size_t kMaxArtBytes = 1 << 20;  // as the door's screen files
constexpr int kDefaultCount = 5;

// kStore applies when --sort is not given: the page then follows the store and the bulletin runs
// backwards through it. kIndex asks for store order in both forms.
enum class Sort { kStore, kName, kIndex };

struct Request {
  bool html = false;
  std::string file;  // "" or "-": stdout
  std::string title;
  // Tells an empty title that was asked for from no title at all, in which case the page's default
  // stays.
  bool title_given = false;
  Sort sort = Sort::kStore;
  bool with_art = false;
  int count = kDefaultCount;
  bool avatar = false;
};

// Returns the usage status for convenience; the parser drops it and returns nullopt, which
// RunScreenExport turns into the same status.
int Usage(std::ostream& err, const std::string& why) {
  err << "zbx-profiles: " << why << "\nRun `zbx-profiles --help` for the "
      << "commands.\n";
  return kExitUsage;
}

// Parses what follows "export"; nullopt after a usage message.
std::optional<Request> Parse(const std::vector<std::string>& args,
                             std::ostream& err) {
  Request r;
  r.html = args[0] == "--html";
  const std::string form = args[0];
  // Moves k onto the value, so the loop's own increment then steps past it. The next argument is
  // taken whatever it looks like: "--title --sort" gives the title "--sort".
  const auto value = [&](std::size_t* k) -> const std::string* {
    if (*k + 1 >= args.size()) {
      Usage(err, args[*k] + " needs a value");
      return nullptr;
    }
    return &args[++*k];
  };
  bool file_given = false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--sort") {
      const std::string* v = value(&k);
      if (v == nullptr) return std::nullopt;
      if (*v == "name") {
        r.sort = Sort::kName;
      } else if (*v == "index") {
        r.sort = Sort::kIndex;
      } else {
        Usage(err, "--sort takes name or index");
        return std::nullopt;
      }
    } else if (r.html && a == "--title") {
      const std::string* v = value(&k);
      if (v == nullptr) return std::nullopt;
      r.title = *v;
      r.title_given = true;
    } else if (r.html && a == "--with-art") {
      r.with_art = true;
    } else if (!r.html && a == "--count") {
      const std::string* v = value(&k);
      if (v == nullptr) return std::nullopt;
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old error has to be
      // wiped first. The check below also refuses an empty value, trailing text as in "5x", and
      // numbers that do not fit an int.
      errno = 0;
      const long n = std::strtol(v->c_str(), &end, 10);
      if (end == v->c_str() || *end != '\0' || n < 1 || n > INT_MAX ||
          errno != 0) {
        Usage(err, "--count takes a number of profiles from 1 on");
        return std::nullopt;
      }
      r.count = static_cast<int>(n);
    } else if (!r.html && a == "--avatar") {
      r.avatar = true;
    } else if (!file_given && (a == "-" || !a.starts_with("-"))) {
      r.file = a;
      // Once a file is named, a second one falls through to the "does not take" message.
      file_given = true;
    } else {
      std::string why = "export ";
      why.append(form).append(" does not take \"").append(a).append("\"");
      Usage(err, why);
      return std::nullopt;
    }
  }
  return r;
}

// The store's bytes under the door's shared lock, which is let go as soon
// as they are copied: a save on another node waits at most that long.
bool ReadStore(std::string* bytes, std::ostream& err) {
  // Only a file replaced between opening and reading leads to another round, which opens the name
  // afresh. The limit keeps a store that is saved again and again from holding the export forever.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const ExclusiveFile file =
        OpenExclusiveFile(kFile, "rb", profile_io::kWaitSeconds);
    if (!file) {
      switch (file.status.code()) {
        case od_platform::StatusCode::kNotFound:
          err << "zbx-profiles: no profile.lst in the door directory; name it "
                 "with -d DIR\n";
          return false;
        case od_platform::StatusCode::kBusy:
          err << "zbx-profiles: profile.lst stayed locked by another node "
                 "for 10 seconds; try again\n";
          return false;
        default:
          err << "zbx-profiles: "
              << od_platform::DescribeOpenProblem(kFile, file.status)
              << "\n";
          return false;
      }
    }
    const od_platform::Status read = file.ReadAll(bytes);
    if (read.ok()) return true;
    // Another machine saved meanwhile: read the new file.
    if (read.code() != od_platform::StatusCode::kReplaced) break;
  }
  err << "zbx-profiles: profile.lst cannot be read\n";
  return false;
}

std::vector<prf> Records(std::string_view bytes) {
  std::vector<prf> records;
  records.reserve(bytes.size() / kRecord);
  // Only whole records are decoded. With records of 846 bytes, a store of 1700 bytes gives two,
  // and the 8 bytes left over are mentioned in the caller's note.
  for (std::size_t k = 0; k + kRecord <= bytes.size(); k += kRecord) {
    records.push_back(profile_record::Decode(
        std::as_bytes(std::span<const char>(bytes.data() + k, kRecord))));
  }
  return records;
}

// Store positions (0-based) in the order asked for.
std::vector<std::size_t> Order(const std::vector<prf>& records, Sort sort,
                               bool newest_first) {
  std::vector<std::size_t> order(records.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (sort == Sort::kName) {
    // The upper-case names are made once, not at each comparison, and are indexed by store
    // position, just as the values in the order are.
    std::vector<std::string> keys;
    keys.reserve(records.size());
    for (const prf& r : records) {
      keys.push_back(fixed_text::AsciiUpper(fixed_text::View(r.player_name)));
    }
    // A stable sort keeps profiles whose names differ only in case, such as "Bob" and "BOB", in
    // store order.
    std::stable_sort(
        order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  } else if (sort == Sort::kStore && newest_first) {
    std::reverse(order.begin(), order.end());  // new profiles are appended
  }
  return order;
}

std::string UpdatedNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

bool ReadArt(std::string* art, std::ostream& err) {
  const std::string path = od_platform::ResolveDosName("", kArtFile);
  const od_platform::Status read = kit::ReadRegularFile(path, art, kMaxArtBytes);
  switch (read.code()) {
    case od_platform::StatusCode::kOk:
      return true;
    case od_platform::StatusCode::kNotFound:
      err << "zbx-profiles: --with-art needs profile.ans in the door "
             "directory: "
          << read.why() << "\n";
      return false;
    // These two reasons complete the sentence "profile.ans is ...", so they share a message; other
    // errors get the general one below.
    case od_platform::StatusCode::kNotRegular:
    case od_platform::StatusCode::kTooLarge:
      err << "zbx-profiles: profile.ans is " << read.why() << "\n";
      return false;
    default:
      break;
  }
  err << "zbx-profiles: profile.ans cannot be read: " << read.why() << "\n";
  return false;
}

int Write(const Request& r, const std::string& start_dir,
          const std::string& bytes, std::ostream& out, std::ostream& err) {
  if (r.file.empty() || r.file == "-") {
    out << bytes;
    // Output may sit in the stream's buffer, so a failed write can show only after the flush; the
    // state is tested after it for that reason.
    out.flush();
    if (!out) {
      err << "zbx-profiles: cannot write to standard output\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  // Named from where the sysop stands, not from the door directory.
  kit::ReplaceRequest request;
  // The -d option changes the current directory, so a relative name is joined to the directory the
  // command started in: "page.html" typed in /home/sysop becomes /home/sysop/page.html. Absolute
  // names are used as they are.
  request.path = r.file.starts_with('/') || start_dir.empty()
                     ? r.file
                     : start_dir + "/" + r.file;
  request.may_be_missing = true;
  const kit::ReplaceResult result = kit::ReplaceFileContents(request, bytes);
  if (!result.status.ok()) {
    err << "zbx-profiles: " << result.status.message() << "\n";
    return kExitFailed;
  }
  // The file has been written at this point, so this is a warning and the command still succeeds.
  if (!result.in_place.ok()) {
    err << "zbx-profiles: " << result.in_place.message() << "; " << r.file
        << " written in place, not atomically: let its "
           "directory take new files\n";
  }
  return kExitOk;
}

}  // namespace

// Other forms, such as --json, get false here, and so does an empty list, which keeps args[0] from
// being read when there is none.
bool IsScreenExport(const std::vector<std::string>& args) {
  return !args.empty() && (args[0] == "--html" || args[0] == "--ans");
}

int RunScreenExport(const std::vector<std::string>& args,
                    const std::string& start_dir, std::ostream& out,
                    std::ostream& err) {
  const std::optional<Request> r = Parse(args, err);
  if (!r) return kExitUsage;
  std::string art;
  // The art is read before the store, so a missing profile.ans ends the command without the
  // store's lock being taken.
  if (r->with_art && !ReadArt(&art, err)) return kExitFailed;
  std::string bytes;
  if (!ReadStore(&bytes, err)) return kExitFailed;
  const std::vector<prf> records = Records(bytes);
  if (bytes.size() % kRecord != 0) {
    err << "zbx-profiles: note: the " << bytes.size() % kRecord
        << " bytes after the last whole record are not exported\n";
  }
  // The bulletin takes the newest first so that its count keeps the latest profiles: with eight in
  // the store and the default of five, it shows 8, 7, 6, 5 and 4.
  const std::vector<std::size_t> order =
      Order(records, r->sort, /*newest_first=*/!r->html);
  std::string result;
  if (r->html) {
    std::vector<PageProfile> shown;
    shown.reserve(order.size());
    for (std::size_t k : order) {
      // The number is the profile's place in the store, counted from 1, and stays the same however
      // the page is sorted. The pointer leads into the records vector, which must not change until
      // the page is built.
      shown.push_back({static_cast<int>(k) + 1, &records[k]});
    }
    HtmlPageOptions options;
    if (r->title_given) options.title = r->title;
    options.updated = UpdatedNow();
    options.with_art = r->with_art;
    options.art = art;
    result = HtmlPage(shown, options);
  } else {
    std::vector<const prf*> shown;
    // The count is applied after sorting, so with --sort name it keeps the first names of the
    // alphabet; a count beyond the store's size shows them all.
    for (std::size_t k = 0;
         k < order.size() && k < static_cast<std::size_t>(r->count); ++k) {
      shown.push_back(&records[order[k]]);
    }
    result = Bulletin(
        shown, r->avatar ? kit::TermKind::kAvatar : kit::TermKind::kAnsi);
  }
  return Write(*r, start_dir, result, out, err);
}

}  // namespace profiles_tool
