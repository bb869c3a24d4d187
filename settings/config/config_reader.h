// The configuration file reader as a pure function: the file's text in,
// od_control fields and the held-back settings out. Everything it needs
// from the system (the weekday, the custom drop file, the current
// directory) comes in through ConfigContext, so it runs without a disk.
#ifndef ZBX_SETTINGS_CONFIG_CONFIG_READER_H_
#define ZBX_SETTINGS_CONFIG_CONFIG_READER_H_

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "od_kit.h"
#include "settings/config/held_settings.h"

namespace kit {

struct ConfigContext {
  // Today, 0 = Sunday: only today's paging-hours keyword counts.
  int weekday = 0;
  // Opens the custom drop file named by CustomFileName, given the name and
  // info_path at that moment; null when it is not found or does not open.
  // Unset: no custom drop file is ever opened.
  std::function<std::unique_ptr<std::istream>(const std::string& name,
                                              const std::string& info_path)>
      open_custom;
  // The current directory, remembered when DoorDir is read; none when it
  // cannot be had. Unset: nothing is remembered.
  std::function<std::optional<std::string>()> current_dir;
  // The whole -D path when the command line gave one (od_control.info_path
  // keeps what fits of it).
  std::string cmdline_info_path;
};

// Reads every line of `text` in order and carries out its keyword at once.
// REQUIRES: the keyword tables of `control` filled (ODFillConfigKeywords).
// Lines end at CR, LF or ";" (comments), and longer than 256 characters
// they are read in pieces; unknown keywords are ignored (and noted in
// held->unknown_keywords). The hook
// control->od_config_function, when set, receives every non-empty line as
// upper-cased keyword and value. A custom drop file opened on the way is
// read line by line under CustomFileLine and closed before this returns;
// held->custom_file_read then tells start-up to take it as the drop file.
void ReadConfigText(std::string_view text, const ConfigContext& ctx,
                    OdControl* control, HeldSettings* held);

// A DoorDir value with a trailing "\" or "/" removed, unless the value is a
// root ("\", "/", or a drive root such as "C:\").
std::string TrimDoorDir(std::string_view value);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_CONFIG_READER_H_
