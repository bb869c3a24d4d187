// A custom drop file: a text file whose name and line layout the
// configuration file defines (CustomFileName, then one CustomFileLine per
// line of the file). Read while the configuration is read; never written.
#ifndef ZBX_SETTINGS_CONFIG_CUSTOM_DROPFILE_H_
#define ZBX_SETTINGS_CONFIG_CUSTOM_DROPFILE_H_

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "od_kit.h"
#include "settings/config/config_keywords.h"
#include "settings/config/held_settings.h"

namespace kit {

// Lines of an open custom drop file, read as a DOS text stream: CR LF is a
// line end and Ctrl-Z ends the file.
class CustomDropFile final {
 public:
  explicit CustomDropFile(std::unique_ptr<std::istream> stream)
      : stream_(std::move(stream)) {}

  // The next line without its line end, at most 254 characters; the rest
  // of a longer line is skipped. None past the end of the file.
  std::optional<std::string> NextLine();

 private:
  std::unique_ptr<std::istream> stream_;
};

// Looks for `name` as a drop file is looked for (the directory of
// `info_path` when not empty, the current directory, then $RA, $QUICK, $PCB
// and $BBS) and opens the first readable one. Null when none: the caller
// passes over it without a message. `getenv_fn` null means the process's.
std::unique_ptr<std::istream> OpenCustomDropFile(
    const std::string& name, const std::string& info_path,
    const std::function<const char*(const char*)>& getenv_fn = nullptr);

// The caller's settings once a custom drop file is open, before its lines
// are read: an ANSI caller "Unknown User" from "Unknown Location", no time
// yet, security 1, 23 lines with screen clearing and page pausing.
void PresetCustomCaller(OdControl* control);

// Applies one line of the custom file under the line keyword `key`.
// ComPort 0 leaves port -1, a local call; the time lines add to
// user_timelimit; Node goes to held->node.
void ApplyCustomLine(LineKey key, std::string_view line, OdControl* control,
                     HeldSettings* held);

// Once the rest of start-up takes the custom file as the caller's drop
// file: a time limit still 0 becomes 60 minutes, and port -1 makes the call
// local (baud 0).
void FinishCustomDropFile(OdControl* control);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_CUSTOM_DROPFILE_H_
