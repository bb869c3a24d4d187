// Name normalisation for names read from drop files: "jOHN mc-doNALD"
// becomes "John Mc-Donald".
#ifndef ZBX_SETTINGS_CONFIG_NAME_CASE_H_
#define ZBX_SETTINGS_CONFIG_NAME_CASE_H_

#include <string>
#include <string_view>

namespace kit {

// Lower-cases the text, drops a trailing LF (and CR), and upper-cases the
// first character and every character after a space, tab, comma, hyphen or
// full stop. Letters A-Z/a-z only; other bytes stay as they are.
std::string NormaliseName(std::string_view text);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_NAME_CASE_H_
