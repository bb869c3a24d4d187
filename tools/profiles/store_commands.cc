/*
 * Reads, replaces, mends and edits the fixed-size records of profile.lst, and reports each outcome
 * through an exit status. Backup and Repair first take the store's bytes through ReadStore;
 * Restore, Repair and Edit write by handing Change two lambdas, one that alters the bytes in
 * memory and one that words the success message. The lambdas share locals captured by reference,
 * so the message reports what the change met in the file rather than what was seen earlier.
 * Arguments are checked before the store is touched, and a refusal returns without altering it.
 */
#include "tools/profiles/store_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <algorithm>
#include <span>

#include "fixed_text.h"
#include "kit/platform/path_parts.h"
#include "kit/platform/unique_fd.h"
#include "kit/platform/whole_file.h"
#include "tools/profiles/field_codec.h"
#include "tools/profiles/profiles_cli.h"
#include "tools/profiles/store_check.h"

namespace profiles_tool {
namespace {

// Counted in converted bytes, not in the UTF-8 the sysop types. Edit's error message spells the
// number out, so the two must change together.
constexpr int kEditorLineLength = 47;  // what the door's editor writes

std::string Profiles(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " profile" : " profiles");
}

// Writes `bytes` to `path` through a new file renamed over it, so an
// interrupted backup never leaves a torn copy under the name.
bool WriteAtomically(const std::string& path, std::string_view bytes,
                     std::string* why) {
  // A path that does not exist yet passes. A directory or device is refused here, before any
  // temporary file is made, because the rename below is meant to replace ordinary files only.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    *why = path + " is not a regular file";
    return false;
  }
  const std::string dir = kit::DirPart(path);
  // The temporary file sits in the target's own directory because rename cannot cross file
  // systems. mkstemp fills in the six X's in place, so the name must be a writable string.
  std::string temp_name(1, '.');
  temp_name.append(kit::NamePart(path)).append(".XXXXXX");
  std::string temp = kit::JoinPath(dir, temp_name);
  kit::UniqueFd fd(::mkstemp(temp.data()));
  if (!fd.valid()) {
    *why = "cannot write in " + (dir.empty() ? std::string(".") : dir) + ": " +
           std::strerror(errno);
    return false;
  }
  // The umask can only be read by setting it, so it is put straight back. mkstemp creates the file
  // as 0600; with a umask of 022 the fchmod gives the 0644 an ordinary new file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd.get(), 0666 & ~mask) == 0;
  // write may take fewer bytes than asked, so the loop carries on from the count done so far, and
  // a call interrupted by a signal is repeated. Empty input skips the loop and leaves an empty
  // file.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  ok = ok && ::fsync(fd.get()) == 0;
  // Saved before the descriptor is closed, since closing may overwrite errno. If the writing went
  // well, the failure came from rename and the fresh errno is reported instead.
  const int error = errno;
  fd.Reset();
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    *why = "cannot write " + path + ": " + std::strerror(ok ? errno : error);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Both index and k count from 0. The result points into the file's bytes, so it must be copied
// before that line is overwritten.
std::string_view LineOf(std::string_view file, std::size_t index, int k) {
  return fixed_text::Get(file.data() + index * kRecord +
                             profile_record::kDataOffset +
                             static_cast<std::size_t>(k) *
                                 profile_record::kLineWidth,
                         profile_record::kLineWidth);
}

}  // namespace

int Backup(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].starts_with("-")) {
    return Usage(c, "backup takes the FILE to write");
  }
  // The whole store is in memory before FILE is touched, so a failed read leaves an earlier backup
  // as it was.
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  const std::size_t torn = bytes.size() % kRecord;
  bytes.resize(bytes.size() - torn);
  std::string why;
  if (!WriteAtomically(FromStartDir(c, args[0]), bytes, &why)) {
    c.err << "zbx-profiles: " << why << "; no backup was made\n";
    return kExitFailed;
  }
  c.out << "backed up " << Profiles(bytes.size() / kRecord) << " ("
        << bytes.size() << " bytes) to " << args[0] << "\n";
  if (torn != 0) {
    c.err << "zbx-profiles: note: the " << torn
          << " bytes after the last whole record are not a profile and were "
             "left out\n";
  }
  return kExitOk;
}

int Restore(Context& c, const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].starts_with("-")) {
    return Usage(c, "restore takes the FILE that backup wrote");
  }
  std::string copy;
  const od_platform::Status read =
      kit::ReadRegularFile(FromStartDir(c, args[0]), &copy);
  if (read.code() == od_platform::StatusCode::kNotRegular) {
    c.err << "zbx-profiles: " << args[0]
          << " is not a regular file; nothing changed\n";
    return kExitFailed;
  }
  if (!read.ok()) {
    c.err << "zbx-profiles: cannot read " << args[0] << ": " << read.why()
          << "; nothing changed\n";
    return kExitFailed;
  }
  // An empty file passes as zero records, which is also what backup writes for an empty store.
  if (copy.size() % kRecord != 0) {
    c.err << "zbx-profiles: " << args[0] << " is " << copy.size()
          << " bytes, no whole number of " << kRecord
          << "-byte profiles: not a copy that backup wrote (import reads "
             "what export wrote); nothing changed\n";
    return kExitFailed;
  }
  std::size_t before = 0;
  return Change(
      c,
      [&](std::string* file, std::string*) {
        // Counted inside the change, just before the contents are replaced, so the message gives
        // the number of records really overwritten.
        before = file->size() / kRecord;
        *file = copy;
        return true;
      },
      [&] {
        return "restored " + Profiles(copy.size() / kRecord) + " from " +
               args[0] + " (the store held " + Profiles(before) + ")";
      });
}

int Repair(Context& c) {
  std::size_t dropped = 0;
  std::string repaired;
  std::string bytes;
  if (!ReadStore(c, &bytes)) return kExitFailed;
  if (bytes.size() % kRecord != 0) {
    const int status = Change(
        c,
        [&](std::string* file, std::string*) {
          // Worked out afresh, because another node may have saved since the read above; if that
          // save left whole records, this is 0 and nothing is cut.
          dropped = file->size() % kRecord;
          file->resize(file->size() - dropped);
          repaired = *file;
          return true;
        },
        [&] {
          return "profile.lst: repaired: kept every whole record (" +
                 Profiles(repaired.size() / kRecord) + "), dropped the " +
                 std::to_string(dropped) + " bytes after the last one";
        });
    if (status != kExitOk) return status;
    // The findings below then describe the bytes that were saved, not the torn ones read at the
    // start.
    bytes = repaired;
  } else {
    c.out << "profile.lst: every record is whole; nothing to repair\n";
  }
  // Only problems count towards the exit status; a store with nothing but notes still returns
  // success.
  int problems = 0;
  for (const Finding& f : CheckStore(bytes)) {
    c.out << "profile.lst: " << (f.problem ? "" : "note: ") << f.text << "\n";
    if (f.problem) ++problems;
  }
  if (problems > 0) {
    c.out << "profile.lst: " << problems
          << (problems == 1 ? " problem remains" : " problems remain")
          << " that --repair leaves to you (remove, rename or edit)\n";
  }
  return problems == 0 ? kExitOk : kExitFailed;
}

int Edit(Context& c, const std::vector<std::string>& args) {
  std::vector<std::string> words;
  long index = 0;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--index" && k + 1 < args.size()) {
      char* end = nullptr;
      // The end checks refuse an empty word or one like 3x, and 0 is refused so that it can keep
      // meaning no --index was given. A number too big for long becomes the largest long, which
      // later matches no profile.
      index = std::strtol(args[k + 1].c_str(), &end, 10);
      if (end == args[k + 1].c_str() || *end != '\0' || index < 1) {
        return Usage(c, "--index takes a profile number from `list` (1 on)");
      }
      ++k;
    } else {
      words.push_back(args[k]);
    }
  }
  if (words.size() != 3) {
    return Usage(c, "edit takes NAME LINE TEXT (TEXT \"\" blanks the line)");
  }
  const std::string& name = words[0];
  char* end = nullptr;
  const long line = std::strtol(words[1].c_str(), &end, 10);
  if (end == words[1].c_str() || *end != '\0' || line < 1 ||
      line > profile_record::kShownLines) {
    return Usage(c, "LINE is a line number from 1 to 16");
  }
  // The text as the sysop typed it: CP437 glyphs in UTF-8, no controls.
  std::string text, why;
  // NextUtf8 moves pos on, so the loop has no step of its own. A non-empty why is the sign of
  // failure for all three checks, and stops at the first bad character.
  for (std::size_t pos = 0; pos < words[2].size();) {
    char32_t ch = 0;
    if (!NextUtf8(words[2], &pos, &ch)) {
      why = "TEXT is not UTF-8";
    } else if (ch < 32 || ch == 127) {
      why = "TEXT holds a control character, which would reach the "
            "caller's terminal as a command";
    } else {
      (void)CharToByte(ch, &text, &why);
    }
    if (!why.empty()) {
      c.err << "zbx-profiles: " << why << "; nothing changed\n";
      return kExitFailed;
    }
  }
  if (text.size() > kEditorLineLength) {
    c.err << "zbx-profiles: TEXT is " << text.size()
          << " bytes; a line holds at most 47, as the door's editor "
             "writes; nothing changed\n";
    return kExitFailed;
  }
  if (!StoreExists(c)) return kExitFailed;
  std::size_t at = 0;
  std::string was;
  return Change(
      c,
      [&](std::string* file, std::string* err) {
        const std::size_t count = file->size() / kRecord;
        // Gathers the 0-based positions of every record with this name, ignoring ASCII case, so
        // that a duplicate name is never settled by guessing.
        std::vector<std::size_t> hits;
        for (std::size_t k = 0; k < count; ++k) {
          const std::string_view stored =
              fixed_text::Get(file->data() + k * kRecord,
                              profile_record::kNameWidth);
          if (fixed_text::EqualIgnoringAsciiCase(stored, name)) hits.push_back(k);
        }
        if (hits.empty()) {
          *err = "no profile is named \"" + Printable(name) +
                 "\"; `list` shows the stored names";
          return false;
        }
        // The number came from an earlier list and records may have moved since, so it must still
        // belong to the name. With hits at 0 and 2, --index 3 is accepted and --index 2 refused.
        if (index > 0) {
          const auto wanted = static_cast<std::size_t>(index - 1);
          if (std::find(hits.begin(), hits.end(), wanted) == hits.end()) {
            *err = "profile " + std::to_string(index) + " is not \"" +
                   Printable(name) + "\"'s; run `list` again";
            return false;
          }
          at = wanted;
        } else if (hits.size() > 1) {
          *err = std::string(1, '"');
          err->append(Printable(name))
              .append("\" has ")
              .append(std::to_string(hits.size()))
              .append(" profiles; choose one with --index N (from `list`)");
          return false;
        } else {
          at = hits[0];
        }
        // Copied now because the write below overwrites these bytes, and the success message still
        // needs the old text.
        was = std::string(LineOf(*file, at, static_cast<int>(line - 1)));
        char* field = file->data() + at * kRecord + profile_record::kDataOffset +
                      static_cast<std::size_t>(line - 1) *
                          profile_record::kLineWidth;
        fixed_text::SetTerminated(
            std::span<char>(field, profile_record::kLineWidth), text);
        return true;
      },
      [&] {
        return "profile " + std::to_string(at + 1) + " line " +
               std::to_string(line) + ": \"" + Printable(was) + "\" is now \"" +
               Printable(text) + "\"";
      });
}

}  // namespace profiles_tool
