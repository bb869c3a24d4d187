// The tests' one temporary directory: made fresh under $TMPDIR (or /tmp),
// removed with everything in it at the end, optionally the current
// directory meanwhile.
#ifndef ZBX_TESTS_SUPPORT_TEMP_DIR_H_
#define ZBX_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace test_support {

class TempDir final {
 public:
  // `enter`: also the current directory until destruction (see Enter).
  explicit TempDir(bool enter = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // False when the directory could not be made.
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // `name` below the directory.
  std::string Path(std::string_view name) const;
  std::string File(std::string_view name) const { return Path(name); }
  // The subdirectory `name`, made (with its parents) if missing.
  std::string Sub(std::string_view name) const;

  // Makes this the current directory; the one before comes back at
  // destruction.
  void Enter();
  // Leaves the directory on disk at destruction, for a look afterwards.
  void Keep() { keep_ = true; }

  // Writes `bytes` to `name`, replacing it and making subdirectories.
  bool Write(std::string_view name, std::string_view bytes) const;
  // The file's bytes, or "<missing>" when it cannot be opened.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  int EntryCount() const;

 private:
  std::string path_;
  std::string old_cwd_;
  bool keep_ = false;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_TEMP_DIR_H_
