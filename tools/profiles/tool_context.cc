#include "tools/profiles/tool_context.h"

#include <sys/stat.h>

#include <ostream>

#include "data/open_exclusive.h"
#include "data/profile_io.h"
#include "fixed_text.h"
#include "tools/profiles/profiles_cli.h"

namespace profiles_tool {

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
  // lstat: a link to nothing is there, and the change says what it is.
  if (::lstat(kFile, &info) == 0) return true;
  SayNoStore(c);
  return false;
}

// The store's bytes as the door would read them (shared lock, waiting for
// a save in progress). False after telling the sysop why not.
bool ReadStore(Context& c, std::string* bytes, int attempts_left) {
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
        c.err << "zbx-profiles: "
              << od_platform::DescribeOpenProblem(kFile, file.status)
              << " (in " << InDir(c) << ")\n";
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

std::string FromStartDir(const Context& c, const std::string& path) {
  return path == "-" || path.starts_with('/') || c.start_dir.empty()
             ? path
             : c.start_dir + "/" + path;
}

}  // namespace profiles_tool
