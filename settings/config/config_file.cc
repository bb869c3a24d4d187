// Finding and reading the configuration file, and the way back from the
// door directory at exit.
#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>

#include "kit/platform/whole_file.h"
#include "od_platform.h"
#include "settings/config/config_init.h"

namespace kit {
namespace {

constexpr char kDefaultConfigName[] = "door.cfg";

// A configuration file is a few kilobytes of text.
constexpr std::size_t kMaxConfigBytes = std::size_t{1} << 20;

// Reads the file a DOS-style name finds, whole. False when it cannot be
// opened or read, or is no regular file (a FIFO there must not hang the
// start-up, nor a device be read for ever).
bool ReadDosNamedFile(const std::string& name, std::string* text,
                      std::string* path_read) {
  std::string path = od_platform::ResolveDosName("", name);
  if (!ReadRegularFile(path, text, kMaxConfigBytes).ok()) return false;
  if (path_read != nullptr) *path_read = std::move(path);
  return true;
}

}  // namespace

ConfigFileStatus LoadConfigFile(const char* named, std::string* text,
                                std::string* path_read) {
  const bool is_named = named != nullptr && named[0] != '\0';
  const std::string name = is_named ? named : kDefaultConfigName;
  if (ReadDosNamedFile(name, text, path_read)) return ConfigFileStatus::kFound;
  const std::size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos && cut + 1 < name.size() &&
      ReadDosNamedFile(name.substr(cut + 1), text, path_read)) {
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
