// Finding and reading the configuration file, and the way back from the
// door directory at exit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/platform/unique_fd.h"
#include "kit/platform/whole_file.h"
#include "od_platform.h"
#include "settings/config/config_init.h"

namespace kit {
namespace {

constexpr char kDefaultConfigName[] = "door.cfg";

// Reads the file a DOS-style name finds, whole. False when it cannot be
// opened or read, or is a directory.
bool ReadDosNamedFile(const std::string& name, std::string* text) {
  const std::string path = od_platform::ResolveDosName("", name);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ReadWholeFd(fd.get(), text) == ReadFileStatus::kRead;
}

}  // namespace

ConfigFileStatus LoadConfigFile(const char* named, std::string* text) {
  const bool is_named = named != nullptr && named[0] != '\0';
  const std::string name = is_named ? named : kDefaultConfigName;
  if (ReadDosNamedFile(name, text)) return ConfigFileStatus::kFound;
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos && cut + 1 < name.size() &&
      ReadDosNamedFile(name.substr(cut + 1), text)) {
    return ConfigFileStatus::kFound;
  }
  text->clear();
  return is_named ? ConfigFileStatus::kMissingNamed
                  : ConfigFileStatus::kMissingDefault;
}

void ODConfigRestoreDirectory(const HeldSettings& held) {
  if (!held.door_dir || !held.remembered_dir) return;
  // The remembered directory came from getcwd: a Linux path as it stands.
  if (::chdir(held.remembered_dir->c_str()) != 0) {
    // Gone meanwhile: the exit goes on from the door directory.
  }
}

}  // namespace kit
