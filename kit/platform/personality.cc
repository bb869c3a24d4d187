/*
 * Turns a configured name into its enum value and back through one shared table.
 */
#include "kit/platform/personality.h"

#include <string>

#include "fixed_text.h"

namespace kit {
namespace {

// Must stay in the order of the enumerators, since both functions cast between value and index.
constexpr std::string_view kNames[] = {"STANDARD", "REMOTEACCESS", "WILDCAT",
                                       "PCBOARD"};

}  // namespace

Personality PersonalityFromName(std::string_view name) {
  const std::string upper = fixed_text::AsciiUpper(name.substr(0, 32));
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (upper == kNames[i]) return static_cast<Personality>(i);
  }
  return Personality::kStandard;
}

std::string_view PersonalityName(Personality personality) {
  return kNames[static_cast<std::size_t>(personality)];
}

}  // namespace kit
