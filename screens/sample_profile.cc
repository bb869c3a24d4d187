/*
 * Builds the demonstration record from constant text whose lengths are checked at compile time, so
 * a line that is too long stops the build instead of being cut on the screen.
 */
#include "screens/sample_profile.h"

#include <span>
#include <string_view>

#include "fixed_text.h"

namespace screens {
namespace {

constexpr std::string_view kSampleName = "Default Dude";

// Line 15 (row 16, a cyan bar) shows the kit's colour markup at work; the
// markup words count against the 47 characters a line may hold.
constexpr std::string_view kSampleLines[16] = {
    "Hi! I am the sample profile of this screen.",
    "Every pilot of the game may write one like me:",
    "a name in the bar above and sixteen lines.",
    "",
    "Right arrow or Ctrl-D shows the next pilot,",
    "Left arrow or Ctrl-S the one before.",
    "Press ? to see what every key does.",
    "C opens your own profile in the editor:",
    "arrows pick a line, any other key clears it,",
    "type up to 47 characters and press Enter.",
    "Q saves your profile and leaves the editor;",
    "Q on this screen takes you back to the game.",
    "For colour, put colour words like bright red",
    "or cyan between two backquotes: the text",
    "after them `bright yellow cyan`is coloured.",
    "Clear skies!                 -- Default Dude",
};

// A line may have 47 characters because the 48th byte of its field holds the NUL; the name may
// have 25, the width of the name bar.
constexpr bool AllFit() {
  for (std::string_view line : kSampleLines) {
    if (line.size() > 47) return false;
  }
  return kSampleName.size() <= 25;
}
static_assert(AllFit(), "a sample line must keep its terminator");

}  // namespace

prf MakeSampleProfile() {
  // The braces value-initialise the record, so members not set below hold no stray bytes.
  prf sample{};
  fixed_text::SetTerminated(std::span<char>(sample.player_name), kSampleName);
  for (int n = 0; n < 16; ++n) {
    fixed_text::SetTerminated(std::span<char>(sample.data[n].line),
                              kSampleLines[n]);
  }
  return sample;
}

}  // namespace screens
