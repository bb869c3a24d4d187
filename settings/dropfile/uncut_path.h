// A whole path beside the cut of it that a fixed od_control field keeps.
#ifndef ZBX_SETTINGS_DROPFILE_UNCUT_PATH_H_
#define ZBX_SETTINGS_DROPFILE_UNCUT_PATH_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kit {

// A path given whole (BBSDir, -D) but kept in a fixed od_control field of
// `field_width` bytes, which holds what fits: the first of `whole` that the
// field still holds the cut of, else the field's own text (a program set
// the field itself). Later settings come first in `whole`.
std::string UncutPath(std::string_view field_text, std::size_t field_width,
                      std::initializer_list<const std::string*> whole);

}  // namespace kit

#endif  // ZBX_SETTINGS_DROPFILE_UNCUT_PATH_H_
