/*
 * Makes a unique directory with mkdtemp() and removes it on destruction. An empty path_ marks a
 * failed creation, and a non-empty old_cwd_ records that Enter() was called and which directory to
 * go back to.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir(bool enter) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/zbx-test-XXXXXX";
  // Replaces the X's inside pattern itself, which is then the real path.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  if (enter) Enter();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Goes back first, so that the process does not stay in a removed directory; errors are ignored
  // because a destructor must not throw.
  if (!old_cwd_.empty()) fs::current_path(old_cwd_, ignored);
  if (!path_.empty() && !keep_) fs::remove_all(path_, ignored);
}

std::string TempDir::Path(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::Sub(std::string_view name) const {
  const std::string dir = Path(name);
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  return dir;
}

void TempDir::Enter() {
  // A second call keeps the directory noted by the first.
  if (old_cwd_.empty()) old_cwd_ = fs::current_path().string();
  fs::current_path(path_);
}

bool TempDir::Write(std::string_view name, std::string_view bytes) const {
  const fs::path file = Path(name);
  std::error_code ignored;
  fs::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a late write error into the result; a failed open gives false too.
  return static_cast<bool>(out.flush());
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::Exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(Path(name), ignored);
}

int TempDir::EntryCount() const {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(path_)) ++n;
  return n;
}

}  // namespace test_support
