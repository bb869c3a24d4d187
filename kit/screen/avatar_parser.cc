#include "kit/screen/avatar_parser.h"

#include <string>

#include "kit/screen/attr_table.h"

namespace kit {
namespace {

constexpr std::uint8_t kCtrlL = 0x0C;
constexpr std::uint8_t kCtrlV = 0x16;
constexpr std::uint8_t kCtrlY = 0x19;
constexpr std::uint8_t kAvatarDefaultAttr = 0x03;  // AVT/0: cyan on black

bool StartsCode(std::uint8_t b) {
  return b == kCtrlL || b == kCtrlV || b == kCtrlY;
}

}  // namespace

void AvatarParser::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::kGround &&
        !StartsCode(static_cast<std::uint8_t>(bytes[i]))) {
      std::size_t end = i + 1;
      while (end < bytes.size() &&
             !StartsCode(static_cast<std::uint8_t>(bytes[end]))) {
        ++end;
      }
      ansi_->Feed(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    Step(static_cast<std::uint8_t>(bytes[i++]));
  }
}

void AvatarParser::Csi(std::uint8_t final_byte,
                       std::initializer_list<int> params) {
  CsiParams p;
  for (int v : params) p.values[p.count++] = v;
  sink_->OnCsi(p, "", final_byte);
}

void AvatarParser::Sgr(std::uint8_t attr) {
  // From an unknown state, so the list starts with a reset.
  const SgrList sgr = SgrChange(-1, attr);
  CsiParams p;
  for (int k = 0; k < sgr.count; ++k) p.values[p.count++] = sgr.params[k];
  sink_->OnCsi(p, "", 'm');
}

void AvatarParser::Step(std::uint8_t b) {
  switch (state_) {
    case State::kGround:
      if (b == kCtrlV) {
        state_ = State::kCommand;
      } else if (b == kCtrlY) {
        state_ = State::kRepeatChar;
      } else {  // ^L: clear, and the attribute goes back to the default
        Sgr(kAvatarDefaultAttr);
        sink_->OnControl(kCtrlL);
      }
      return;
    case State::kCommand:
      state_ = State::kGround;
      Command(b);
      return;
    case State::kAttr: {
      state_ = State::kGround;
      Sgr(b & 0x7F);
      return;
    }
    case State::kGotoRow:
      arg_ = b;
      state_ = State::kGotoCol;
      return;
    case State::kGotoCol:
      state_ = State::kGround;
      Csi('H', {arg_, b});
      return;
    case State::kRepeatChar:
      arg_ = b;
      state_ = State::kRepeatCount;
      return;
    case State::kRepeatCount: {
      state_ = State::kGround;
      if (b == 0) return;
      const std::string run(b, static_cast<char>(arg_));
      ansi_->Feed(run);
      return;
    }
  }
}

void AvatarParser::Command(std::uint8_t code) {
  switch (code) {
    case 0x01: state_ = State::kAttr; break;      // AVT/0 ^V^A set colour
    case 0x02: Csi('m', {5}); break;              // ^V^B blink on
    case 0x03: Csi('A', {1}); break;              // ^V^C cursor up
    case 0x04: Csi('B', {1}); break;              // ^V^D cursor down
    case 0x05: Csi('D', {1}); break;              // ^V^E cursor left
    case 0x06: Csi('C', {1}); break;              // ^V^F cursor right
    case 0x07: Csi('K', {}); break;               // ^V^G clear to end of line
    case 0x08: state_ = State::kGotoRow; break;   // ^V^H goto row col
    default: sink_->OnDiscarded(); break;  // unknown: both bytes dropped
  }
}

}  // namespace kit
