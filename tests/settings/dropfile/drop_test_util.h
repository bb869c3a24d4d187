// Test helpers for the drop-file tests: the fixture files, writing files
// with a chosen modification time, a stand-in environment.
#ifndef ZBX_TESTS_SETTINGS_DROPFILE_DROP_TEST_UTIL_H_
#define ZBX_TESTS_SETTINGS_DROPFILE_DROP_TEST_UTIL_H_

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

inline std::string FixturePath(const std::string& name) {
  return std::string(ZBX_SOURCE_DIR) + "/tests/data/dropfiles/" + name;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string Fixture(const std::string& name) {
  return ReadFile(FixturePath(name));
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sets the file's modification time to `seconds` since the epoch.
inline void SetMtime(const std::string& path, long seconds) {
  const timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimes(path.c_str(), times);
}

inline long MtimeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_mtime) : -1;
}

// Runs the test body in another current directory and returns after.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// A getenv stand-in over a fixed map.
class FakeEnv {
 public:
  explicit FakeEnv(std::map<std::string, std::string> vars)
      : vars_(std::move(vars)) {}
  const char* operator()(const char* name) const {
    const auto it = vars_.find(name);
    return it == vars_.end() ? nullptr : it->second.c_str();
  }

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace test_support

#endif  // ZBX_TESTS_SETTINGS_DROPFILE_DROP_TEST_UTIL_H_
