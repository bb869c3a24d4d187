/*
 * Checks that bytes 1 to 255 survive conversion to Unicode and back. Byte 0 is outside the loop
 * because it becomes a space, which belongs to byte 32.
 */
#include "kit/screen/cp437.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Cp437Test, GlyphsRoundTripForEveryByte) {
  for (int b = 1; b < 256; ++b) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(glyph), b) << "byte " << b;
  }
  EXPECT_EQ(Cp437ToUnicode(178), U'\u2593');  // dark shade
  EXPECT_EQ(Cp437ToUnicode(221), U'\u258C');  // left half block
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), -1);
}

}  // namespace
}  // namespace kit
