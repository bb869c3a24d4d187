#include "kit/output/encoder.h"

#include <algorithm>

#include "kit/screen/attr_table.h"
#include "kit/screen/screen_model.h"

namespace kit {
namespace {

constexpr int kRows = kScreenRows;
constexpr int kCols = kScreenCols;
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

bool Printable(std::uint8_t b) { return b >= 0x20 && b != 0x7F; }

bool AllPrintable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return Printable(static_cast<std::uint8_t>(c));
  });
}

}  // namespace

void Encoder::Sync(const TermState& state) {
  term_ = want_ = state;
  run_.reset();
}

void Encoder::SetAttr(std::uint8_t attr, std::string* out) {
  if (kind_ == TermKind::kPlain) return;
  want_.attr = attr;
  if (deferral_ == Deferral::kAtOnce) SendAttr(attr, out);
}

void Encoder::MoveTo(int row, int col, std::string* out) {
  if (kind_ == TermKind::kPlain) return;
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  if (InsideRun(row, col)) {
    want_.row = row;  // the text that follows decides what is sent
    want_.col = col;
    return;
  }
  SendRun(out);
  SendMove(row, col, out);
  want_.row = term_.row;
  want_.col = term_.col;
}

void Encoder::Repeat(std::uint8_t ch, int count, std::string* out) {
  if (count <= 0) return;
  CatchUp(out);
  // A run that reaches column 80 is sent at once: where the cursor is
  // after it depends on the terminal.
  const bool defer = deferral_ == Deferral::kDeferred &&
                     kind_ != TermKind::kPlain && ch == ' ' &&
                     want_.attr >= 0 && want_.row >= 0 && want_.col >= 0 &&
                     want_.col + count - 1 < kCols;
  if (defer) {
    run_ = Run{want_.row, want_.col, count,
               static_cast<std::uint8_t>(want_.attr)};
    want_.col += count;
    return;
  }
  SendAttr(want_.attr, out);
  SendRepeat(ch, count, out);
  want_ = term_;
}

void Encoder::ClearScreen(std::string* out) {
  // The run goes first: some terminals take a form feed as a line feed.
  SendRun(out);
  // ANSI clears in the current colour; AVT/0 ^L sets its own.
  if (kind_ == TermKind::kAnsi) SendAttr(want_.attr, out);
  *out += kFormFeed;
  TrackText(std::string_view(&kFormFeed, 1));
  want_ = term_;
}

void Encoder::Text(std::string_view text, std::string* out) {
  if (text.empty()) return;
  // Text in another colour lets the run go first: the colour changes
  // that holding it back would add cost more than the spaces it saves.
  if (InsideRun(want_.row, want_.col) && want_.attr == run_->attr &&
      AllPrintable(text)) {
    // The run's cells before the text, then the text over the rest.
    const int run_end = run_->col + run_->count;
    SendAttr(want_.attr, out);
    if (want_.col > run_->col) SendRepeat(' ', want_.col - run_->col, out);
    out->append(text);
    TrackText(text);
    const int covered_to = want_.col + static_cast<int>(text.size());
    if (covered_to >= run_end) {
      run_.reset();
    } else {
      run_->col = covered_to;
      run_->count = run_end - covered_to;
    }
    want_ = term_;
    return;
  }
  CatchUp(out);
  SendAttr(want_.attr, out);
  out->append(text);
  TrackText(text);
  want_ = term_;
}

void Encoder::Raw(std::string_view bytes, std::string* out) {
  Flush(out);
  out->append(bytes);
  term_ = want_ = TermState{};
}

void Encoder::Flush(std::string* out) {
  CatchUp(out);
  SendAttr(want_.attr, out);
}

bool Encoder::InsideRun(int row, int col) const {
  return run_ && row == run_->row && col >= run_->col &&
         col < run_->col + run_->count;
}

void Encoder::SendRun(std::string* out) {
  if (!run_) return;
  const Run run = *run_;
  run_.reset();
  SendAttr(run.attr, out);
  SendRepeat(' ', run.count, out);
}

void Encoder::CatchUp(std::string* out) {
  SendRun(out);
  if (want_.row < 0 || want_.col < 0) return;
  SendMove(want_.row, want_.col, out);
}

void Encoder::SendAttr(int attr, std::string* out) {
  if (kind_ == TermKind::kPlain || attr < 0 || term_.attr == attr) return;
  if (kind_ == TermKind::kAnsi) {
    const SgrList sgr = SgrChange(term_.attr, static_cast<std::uint8_t>(attr));
    *out += kEsc;
    *out += '[';
    for (int i = 0; i < sgr.count; ++i) {
      if (i > 0) *out += ';';
      *out += std::to_string(sgr.params[i]);
    }
    *out += 'm';  // SGR, ECMA-48 8.3.117
  } else if (term_.attr >= 0 && (term_.attr & 0x7F) == (attr & 0x7F) &&
             (attr & kBlink)) {
    *out += {kCtrlV, '\x02'};  // ^V^B blink on is all that differs
  } else {
    *out += {kCtrlV, '\x01', static_cast<char>(attr & 0x7F)};  // ^V^A
    if (attr & kBlink) *out += {kCtrlV, '\x02'};               // ^V^B
  }
  term_.attr = attr;
}

void Encoder::SendMove(int row, int col, std::string* out) {
  if (kind_ == TermKind::kPlain) return;
  if (term_.row == row && term_.col == col) return;
  *out += kind_ == TermKind::kAnsi ? AnsiMove(term_, row, col)
                                   : AvatarMove(term_, row, col);
  term_.row = row;
  term_.col = col;
}

void Encoder::SendRepeat(std::uint8_t ch, int count, std::string* out) {
  const std::string run(count, static_cast<char>(ch));
  if (kind_ != TermKind::kAvatar || !Printable(ch)) {
    out->append(run);
    TrackText(run);
    return;
  }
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

void Encoder::TrackText(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (Printable(b)) {
      // Terminals defer the wrap after column 80, the screen model does
      // not: where the cursor is now depends on the terminal.
      if (term_.col < 0 || term_.col >= kCols) {
        term_.row = term_.col = -1;
      } else {
        ++term_.col;
      }
      continue;
    }
    switch (b) {
      case '\r':
        term_.col = 1;
        break;
      case '\n':
        if (term_.row >= 0) term_.row = std::min(term_.row + 1, kRows);
        break;
      case '\b':
        if (term_.col > 1) --term_.col;
        break;
      case '\f':
        term_.row = term_.col = 1;
        if (kind_ == TermKind::kAvatar) term_.attr = kAvatarClearAttr;
        break;
      case '\0':
      case '\a':
        break;
      case '\t':
        term_.col = -1;
        break;
      case 0x16:
      case 0x19:
        if (kind_ == TermKind::kAvatar) term_ = TermState{};
        break;
      case 0x1B:
        term_ = TermState{};
        break;
      default:
        break;
    }
  }
}

}  // namespace kit
