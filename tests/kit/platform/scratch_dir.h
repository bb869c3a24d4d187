// A fresh directory per test, removed with everything in it afterwards;
// optionally the current directory for the test's duration.
#ifndef ZBX_TESTS_KIT_PLATFORM_SCRATCH_DIR_H_
#define ZBX_TESTS_KIT_PLATFORM_SCRATCH_DIR_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace test_support {

class ScratchDir final {
 public:
  ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/zbx-platform-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string Path(std::string_view name) const {
    return path_ + "/" + std::string(name);
  }
  // Makes this the current directory until destruction.
  void Enter() {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }

  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The file's bytes, or "<missing>" when it cannot be opened.
  std::string Read(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(std::string_view name) const {
    return std::filesystem::exists(Path(name));
  }
  int EntryCount() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(path_)) {
      ++n;
    }
    return n;
  }

 private:
  std::string path_;
  std::filesystem::path old_cwd_;
};

}  // namespace test_support

#endif  // ZBX_TESTS_KIT_PLATFORM_SCRATCH_DIR_H_
