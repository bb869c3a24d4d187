// Code page 437, the character set of the screen files and of the caller's
// screen, and its Unicode glyphs for drawing on a Linux terminal. Control
// codes have their glyphs too (0x01 is a smiling face), since a cell can hold
// any byte.
#ifndef ZBX_KIT_SCREEN_CP437_H_
#define ZBX_KIT_SCREEN_CP437_H_

#include <cstdint>

namespace kit {

// The glyph of a CP437 byte; 0 is shown as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);
// The CP437 byte of a glyph, -1 when the code page has none.
int UnicodeToCp437(char32_t glyph);

}  // namespace kit

#endif  // ZBX_KIT_SCREEN_CP437_H_
