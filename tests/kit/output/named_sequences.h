// The output tests' named byte sequences, so expected bytes read as intent:
// ANSI CSI forms and the AVATAR codes the encoder sends.
#ifndef ZBX_TESTS_KIT_OUTPUT_NAMED_SEQUENCES_H_
#define ZBX_TESTS_KIT_OUTPUT_NAMED_SEQUENCES_H_

#include <cstdint>
#include <string>

namespace test_support {

inline std::string Csi(const std::string& body) { return "\x1b[" + body; }
inline std::string Sgr(const std::string& params) { return Csi(params + "m"); }
// CUP, 1-based row and column.
inline std::string Cup(int row, int col) {
  return Csi(std::to_string(row) + ";" + std::to_string(col) + "H");
}
inline const std::string kHome = Csi("H");
inline const std::string kEraseLine = Csi("K");
inline const std::string kFormFeed = "\f";
inline const std::string kCr = "\r";

// AVATAR: ^V^A attribute, ^V^B blink, ^V^C up, ^V^F right, ^V^H goto, ^Y
// repeat.
inline std::string AvtAttr(std::uint8_t a) {
  return std::string("\x16\x01") + static_cast<char>(a);
}
inline const std::string kAvtBlink = "\x16\x02";
inline const std::string kAvtUp = "\x16\x03";
inline const std::string kAvtDown = "\x16\x04";
inline const std::string kAvtRight = "\x16\x06";
inline std::string AvtGoto(int row, int col) {
  return std::string("\x16\x08") + static_cast<char>(row) +
         static_cast<char>(col);
}
inline std::string AvtRepeat(char ch, int n) {
  return std::string("\x19") + ch + static_cast<char>(n);
}

}  // namespace test_support

#endif  // ZBX_TESTS_KIT_OUTPUT_NAMED_SEQUENCES_H_
