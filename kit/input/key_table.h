// The keys a caller's terminal sends as escape sequences or control codes,
// and the PC scan codes (extended keys) they stand for. Data only, so that
// one table says what every sequence means.
#ifndef ZBX_KIT_INPUT_KEY_TABLE_H_
#define ZBX_KIT_INPUT_KEY_TABLE_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace kit {

// The scan code of the sequence `after_esc` (the bytes after ESC, CSI
// modifier parameters already removed: "[A", "OP", "[3~", "D"). Empty when
// the sequence is not a key we know.
std::optional<std::uint8_t> ScanCodeOfSequence(std::string_view after_esc);

// WordStar cursor keys and DEL: the scan code a single control character
// stands for, or empty for an ordinary character.
std::optional<std::uint8_t> ScanCodeOfControl(std::uint8_t c);

}  // namespace kit

#endif  // ZBX_KIT_INPUT_KEY_TABLE_H_
