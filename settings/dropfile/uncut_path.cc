/*
 * Recovers a full path by matching each candidate's cut against the field's text.
 */
#include "settings/dropfile/uncut_path.h"

namespace kit {

std::string UncutPath(std::string_view field_text, std::size_t field_width,
                      std::initializer_list<const std::string*> whole) {
  for (const std::string* path : whole) {
    if (path->size() < field_width) continue;  // fits: the field says it all
    // One byte goes to the terminator: at width 4, "/bbs" is matched as "/bb".
    if (std::string_view(*path).substr(0, field_width - 1) == field_text) {
      return *path;
    }
  }
  return std::string(field_text);
}

}  // namespace kit
