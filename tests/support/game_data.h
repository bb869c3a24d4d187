// Game data for tests and the bundled demo: roster records and profiles
// built from a few readable fields, the player.lst and profile.lst files
// made of them, and another node holding a lock.
#ifndef ZBX_TESTS_SUPPORT_GAME_DATA_H_
#define ZBX_TESTS_SUPPORT_GAME_DATA_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "data/profile_record.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// One 397-byte player record: `name` and `bbs_name` stored as given (cut at
// their field widths, no terminator when they fill it), every other field a
// plausible value derived from `seed`.
std::string PlayerRecord(std::string_view name, std::string_view bbs_name,
                         int seed = 0);

// A 31-line DOOR.SYS (CR LF) for the caller `name` on COM1 at 38400 bps,
// ANSI, 30 minutes left.
std::string DoorSysFor(std::string_view name);

// A profile named `name` (SetFull: 30 characters fill the field) with
// `text` in its first lines (each cut at 48 bytes, no terminator then).
prf MakeProfile(std::string_view name, const std::vector<std::string>& text);
// A profile whose name and every line say where they came from, e.g.
// "Pilot 7" with lines "Pilot 7 line 0" ... : easy to tell apart in a
// merged file.
prf NumberedProfile(int n, std::string_view tag = "");

std::string ProfileBytes(const std::vector<prf>& records);
// The whole records of `bytes`; a trailing piece is left out.
std::vector<prf> ParseProfiles(std::string_view bytes);
// "name|line0|line1|..." up to the last non-empty line: one readable line
// per record for assertion messages and tables.
std::string Describe(const prf& record);

bool WriteBytes(const std::string& path, std::string_view bytes);
// The whole file; "" when it cannot be read.
std::string ReadBytes(const std::string& path);

// The demo roster (the local-mode caller "Sysop" first) and profiles.
std::string DemoPlayerList();
std::vector<prf> DemoProfiles();
// Writes player.lst and profile.lst into `dir`. False on an I/O error.
bool WriteDemoData(const std::string& dir);

// Another node: a zbx_fixture process holding `path` locked ("shared" or
// "exclusive") for `millis`. The constructor returns once the lock is held
// (held() true) or the holder failed; the destructor waits for the holder
// to end, so the lock is gone afterwards.
class LockHolder final {
 public:
  LockHolder(const std::string& path, const char* mode, int millis);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_GAME_DATA_H_
