// Finding and reading the configuration file.
#ifndef ZBX_SETTINGS_CONFIG_CONFIG_FILE_H_
#define ZBX_SETTINGS_CONFIG_CONFIG_FILE_H_

#include <string>

namespace kit {

enum class ConfigFileStatus {
  kFound,           // *text holds the file
  kMissingDefault,  // no "door.cfg": go on with the kit's defaults
  kMissingNamed,    // the named file opens under neither name: start-up ends
};

// Finds and reads the configuration file: `named` (the -C value) or
// "door.cfg" when null or empty, as given (relative to the current
// directory), else its bare name after the last "\", "/" or ":" in the
// current directory. Names match without regard to case; a directory is no
// file. kFound leaves the file's bytes in *text and, when given, the path
// it was read from in *path_read.
[[nodiscard]] ConfigFileStatus LoadConfigFile(const char* named,
                                              std::string* text,
                                              std::string* path_read = nullptr);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_CONFIG_FILE_H_
