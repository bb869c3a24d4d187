// A temporary directory for one test, removed with everything in it when
// the test ends. Optionally the current directory for the test's duration.
#ifndef ZBX_TESTS_SETTINGS_CONFIG_SCOPED_TEMP_DIR_H_
#define ZBX_TESTS_SETTINGS_CONFIG_SCOPED_TEMP_DIR_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kit {

class ScopedTempDir final {
 public:
  // `enter`: also the current directory until destruction.
  explicit ScopedTempDir(bool enter = false) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zbx-config-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    if (enter) {
      old_dir_ = std::filesystem::current_path().string();
      std::filesystem::current_path(path_);
    }
  }
  ~ScopedTempDir() {
    std::error_code ec;
    if (!old_dir_.empty()) std::filesystem::current_path(old_dir_, ec);
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` below the directory, making subdirectories.
  bool Write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  }

 private:
  std::string path_;
  std::string old_dir_;
};

}  // namespace kit

#endif  // ZBX_TESTS_SETTINGS_CONFIG_SCOPED_TEMP_DIR_H_
