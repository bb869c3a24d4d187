#include "kit/output/encoder.h"

#include <algorithm>

#include "kit/output/attr_table.h"

namespace kit {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr char kEsc = '\x1b';
constexpr char kCtrlV = '\x16';
constexpr char kCtrlY = '\x19';
constexpr char kFormFeed = '\f';
constexpr int kAvatarClearAttr = 0x03;  // AVT/0: ^L resets to cyan on black
constexpr int kAvatarMaxRepeat = 255;

// CSI n <final>, with n left out when it is 1 (the default).
std::string CsiMove(int n, char final_byte) {
  std::string s{kEsc, '['};
  if (n != 1) s += std::to_string(n);
  s += final_byte;
  return s;
}

// CUP, ECMA-48 8.3.21, with defaulted parameters left out.
std::string Cup(int row, int col) {
  std::string s{kEsc, '['};
  if (row != 1 || col != 1) s += std::to_string(row);
  if (col != 1) s += ';' + std::to_string(col);
  s += 'H';
  return s;
}

// Column move on a known row, from a known column or (-1) an unknown one.
std::string AnsiColumnMove(int from, int to) {
  std::string via_cr = "\r";
  if (to > 1) via_cr += CsiMove(to - 1, 'C');  // CUF
  if (from < 0) return via_cr;
  if (from == to) return {};
  const std::string direct =
      to > from ? CsiMove(to - from, 'C') : CsiMove(from - to, 'D');  // CUB
  return via_cr.size() < direct.size() ? via_cr : direct;
}

std::string AnsiMove(const TermState& s, int row, int col) {
  std::string best = Cup(row, col);
  if (s.row < 0) return best;
  std::string relative;
  if (row < s.row) relative = CsiMove(s.row - row, 'A');  // CUU
  if (row > s.row) relative = CsiMove(row - s.row, 'B');  // CUD
  relative += AnsiColumnMove(s.col, col);
  return relative.size() < best.size() ? relative : best;
}

std::string AvatarMove(const TermState& s, int row, int col) {
  std::string best{kCtrlV, '\x08', static_cast<char>(row),
                   static_cast<char>(col)};  // ^V^H goto
  if (s.row < 0) return best;
  std::string relative;
  const int dr = row - s.row;
  // Single steps only beat the 4-byte goto by one step at most.
  if (dr == -1) relative = {kCtrlV, '\x03'};  // ^V^C up
  if (dr == 1) relative = {kCtrlV, '\x04'};   // ^V^D down
  if (dr < -1 || dr > 1) return best;
  if (col == 1 && s.col != 1) {
    relative += '\r';
  } else if (s.col < 0) {
    return best;
  } else if (col == s.col + 1) {
    relative += std::string{kCtrlV, '\x06'};  // ^V^F right
  } else if (col == s.col - 1) {
    relative += std::string{kCtrlV, '\x05'};  // ^V^E left
  } else if (col != s.col) {
    return best;
  }
  return relative.size() < best.size() ? relative : best;
}

}  // namespace

void Encoder::SetAttr(std::uint8_t attr, std::string* out) {
  if (kind_ == TermKind::kPlain || state_.attr == attr) return;
  if (kind_ == TermKind::kAnsi) {
    const SgrList sgr = SgrChange(state_.attr, attr);
    *out += kEsc;
    *out += '[';
    for (int i = 0; i < sgr.count; ++i) {
      if (i > 0) *out += ';';
      *out += std::to_string(sgr.params[i]);
    }
    *out += 'm';  // SGR, ECMA-48 8.3.117
  } else if (state_.attr >= 0 && (state_.attr & 0x7F) == (attr & 0x7F) &&
             (attr & kBlink)) {
    *out += {kCtrlV, '\x02'};  // ^V^B blink on is all that differs
  } else {
    *out += {kCtrlV, '\x01', static_cast<char>(attr & 0x7F)};  // ^V^A
    if (attr & kBlink) *out += {kCtrlV, '\x02'};               // ^V^B
  }
  state_.attr = attr;
}

void Encoder::MoveTo(int row, int col, std::string* out) {
  if (kind_ == TermKind::kPlain) return;
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  if (state_.row == row && state_.col == col) return;
  *out += kind_ == TermKind::kAnsi ? AnsiMove(state_, row, col)
                                   : AvatarMove(state_, row, col);
  state_.row = row;
  state_.col = col;
}

void Encoder::Repeat(std::uint8_t ch, int count, std::string* out) {
  if (count <= 0) return;
  const bool printable = ch >= 0x20 && ch != 0x7F;
  if (kind_ != TermKind::kAvatar || !printable) {
    Text(std::string(count, static_cast<char>(ch)), out);
    return;
  }
  const std::string run(count, static_cast<char>(ch));
  for (int left = count; left > 0;) {
    const int n = std::min(left, kAvatarMaxRepeat);
    if (n > 3) {  // ^Y ch n is three bytes
      *out += {kCtrlY, static_cast<char>(ch), static_cast<char>(n)};
    } else {
      out->append(n, static_cast<char>(ch));
    }
    left -= n;
  }
  TrackText(run);
}

void Encoder::ClearScreen(std::string* out) {
  *out += kFormFeed;
  TrackText(std::string_view(&kFormFeed, 1));
}

void Encoder::Text(std::string_view text, std::string* out) {
  out->append(text);
  TrackText(text);
}

void Encoder::Raw(std::string_view bytes, std::string* out) {
  out->append(bytes);
  state_ = TermState{};
}

void Encoder::TrackText(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x20 && b != 0x7F) {
      // Terminals defer the wrap after column 80, the screen model does
      // not: where the cursor is now depends on the terminal.
      if (state_.col < 0 || state_.col >= kCols) {
        state_.row = state_.col = -1;
      } else {
        ++state_.col;
      }
      continue;
    }
    switch (b) {
      case '\r':
        state_.col = 1;
        break;
      case '\n':
        if (state_.row >= 0) state_.row = std::min(state_.row + 1, kRows);
        break;
      case '\b':
        if (state_.col > 1) --state_.col;
        break;
      case '\f':
        state_.row = state_.col = 1;
        if (kind_ == TermKind::kAvatar) state_.attr = kAvatarClearAttr;
        break;
      case '\0':
      case '\a':
        break;
      case '\t':
        state_.col = -1;
        break;
      case 0x16:
      case 0x19:
        if (kind_ == TermKind::kAvatar) state_ = TermState{};
        break;
      case 0x1B:
        state_ = TermState{};
        break;
      default:
        break;
    }
  }
}

}  // namespace kit
