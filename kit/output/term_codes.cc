#include "kit/output/term_codes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "kit/screen/attr_table.h"

namespace kit {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kCtrlV = '\x16';

// A move is at most a dozen bytes: built on the stack, so that weighing
// many of them costs no allocation.
class Form {
 public:
  void Add(char c) { b_[n_++] = c; }
  void AddRepeated(char c, int count) {
    for (int i = 0; i < count; ++i) Add(c);
  }
  void AddNumber(int v) {
    if (v >= 10) Add(static_cast<char>('0' + v / 10));
    Add(static_cast<char>('0' + v % 10));
  }
  void AddForm(const Form& f) {
    for (int i = 0; i < f.n_; ++i) Add(f.b_[i]);
  }
  int size() const { return n_; }
  void AppendTo(std::string* out) const { out->append(b_.data(), n_); }

 private:
  std::array<char, 48> b_{};
  int n_ = 0;
};

// CSI n <final>, with n left out when it is 1 (the default).
void AddCsiStep(int n, char final_byte, Form* f) {
  f->Add(kEsc);
  f->Add('[');
  if (n != 1) f->AddNumber(n);
  f->Add(final_byte);
}

// CUP, ECMA-48 8.3.21, with defaulted parameters left out. 1-based.
Form Cup(int row, int col) {
  Form f;
  f.Add(kEsc);
  f.Add('[');
  if (row != 1 || col != 1) f.AddNumber(row);
  if (col != 1) {
    f.Add(';');
    f.AddNumber(col);
  }
  f.Add('H');
  return f;
}

Form Shorter(const Form& a, const Form& b) {
  return b.size() < a.size() ? b : a;
}

// Rows: LF steps down (never past the bottom row here, so it cannot
// scroll), CUD / CUU otherwise. Columns: CR to the first, BS steps left,
// CUF / CUB, CR then CUF, or CHA where the terminal has it.
//
// Some BBSes turn every LF into CR LF, so after an LF the column is the
// first or unchanged: LF is used only where both readings agree, from the
// first column, or before a CR or CHA that sets the column anyway.
Form AnsiRelative(int fr, int fc, int tr, int tc, bool cha) {
  Form up_or_cud;
  if (tr > fr) {
    AddCsiStep(tr - fr, 'B', &up_or_cud);  // CUD, ECMA-48 8.3.19
  } else if (tr < fr) {
    AddCsiStep(fr - tr, 'A', &up_or_cud);  // CUU, ECMA-48 8.3.22
  }
  Form lf;  // only when going down
  lf.AddRepeated('\n', std::max(tr - fr, 0));
  // The column set outright: CR, CR CUF, or CHA.
  Form set_col;
  set_col.Add('\r');
  if (tc > 0) AddCsiStep(tc, 'C', &set_col);
  if (cha) {
    Form f;
    AddCsiStep(tc + 1, 'G', &f);  // CHA, ECMA-48 8.3.9
    set_col = Shorter(set_col, f);
  }
  // The column stepped to from where it is.
  Form step_col;
  if (tc > fc) {
    AddCsiStep(tc - fc, 'C', &step_col);  // CUF, ECMA-48 8.3.20
  } else if (fc - tc <= 3) {
    step_col.AddRepeated('\b', fc - tc);
  } else {
    AddCsiStep(fc - tc, 'D', &step_col);  // CUB, ECMA-48 8.3.18
  }
  const bool lf_keeps_col = fc == 0;
  Form best;
  bool have = false;
  auto consider = [&](const Form& v, const Form& h) {
    Form f = v;
    f.AddForm(h);
    if (!have || f.size() < best.size()) best = f;
    have = true;
  };
  const Form keep = tc == fc ? Form() : step_col;
  consider(up_or_cud, keep);
  consider(up_or_cud, set_col);
  if (tr > fr) {
    consider(lf, set_col);
    if (lf_keeps_col) consider(lf, keep);
  }
  return best;
}

// Single steps are ^V^C up, ^V^D down, ^V^E left, ^V^F right (two bytes
// each); LF, BS and CR are one, LF under the same rule as for ANSI. Only
// short ones can beat the 4-byte goto; nullopt when this one cannot.
std::optional<Form> AvatarRelative(int fr, int fc, int tr, int tc) {
  constexpr int kGoto = 4;
  const int dr = tr - fr;
  const int left = fc - tc;
  const int direct = left >= 0 ? left : -2 * left;
  const int via_cr = 1 + 2 * tc;
  // LF then the column (from anywhere but the first column, by CR), or
  // ^V^D steps.
  const int by_steps = (dr >= 0 ? 2 * dr : -2 * dr) + std::min(direct, via_cr);
  const int by_lf = dr <= 0 ? kGoto : dr + (fc == 0 ? std::min(direct, via_cr)
                                                    : via_cr);
  const bool lf = by_lf <= by_steps;
  if (std::min(by_lf, by_steps) >= kGoto) return std::nullopt;
  Form f;
  for (int i = 0; i < dr; ++i) {
    if (lf) {
      f.Add('\n');
    } else {
      f.Add(kCtrlV);
      f.Add('\x04');
    }
  }
  for (int i = dr; i < 0; ++i) {
    f.Add(kCtrlV);
    f.Add('\x03');
  }
  if (direct <= via_cr && !(lf && fc != 0)) {
    f.AddRepeated('\b', std::max(left, 0));
    for (int i = left; i < 0; ++i) {
      f.Add(kCtrlV);
      f.Add('\x06');
    }
  } else {
    f.Add('\r');
    for (int i = 0; i < tc; ++i) {
      f.Add(kCtrlV);
      f.Add('\x06');
    }
  }
  return f;
}

Form Move(TermKind kind, int fr, int fc, CursorKnown known, int tr, int tc,
          bool cha) {
  if (kind == TermKind::kPlain) return {};
  const bool exact = known == CursorKnown::kYes;
  if (exact && fr == tr && fc == tc) return {};
  Form absolute;
  if (kind == TermKind::kAnsi) {
    absolute = Cup(tr + 1, tc + 1);
  } else {  // ^V^H row col
    absolute.Add(kCtrlV);
    absolute.Add('\x08');
    absolute.Add(static_cast<char>(tr + 1));
    absolute.Add(static_cast<char>(tc + 1));
  }
  if (!exact) return absolute;
  if (kind == TermKind::kAnsi) {
    return Shorter(absolute, AnsiRelative(fr, fc, tr, tc, cha));
  }
  const std::optional<Form> relative = AvatarRelative(fr, fc, tr, tc);
  return relative ? *relative : absolute;
}

constexpr int SgrBytes(const SgrList& sgr) {
  int n = 2 + sgr.count;  // ESC [ , the separators and m
  for (int i = 0; i < sgr.count; ++i) n += sgr.params[i] >= 10 ? 2 : 1;
  return n;
}

// The fewest changes, or a reset and what the colour needs from there,
// whichever is shorter.
constexpr SgrList AnsiAttrChange(int from, std::uint8_t to) {
  const SgrList sgr = SgrChange(from, to);
  if (sgr.count == 0) return sgr;
  const SgrList reset = SgrChange(kUnknownAttr, to);
  return SgrBytes(reset) < SgrBytes(sgr) ? reset : sgr;
}

void AddAnsiAttr(int from, std::uint8_t to, std::string* out) {
  const SgrList sgr = AnsiAttrChange(from, to);
  if (sgr.count == 0) return;
  *out += kEsc;
  *out += '[';
  for (int i = 0; i < sgr.count; ++i) {
    if (i > 0) *out += ';';
    *out += std::to_string(sgr.params[i]);
  }
  *out += 'm';  // SGR, ECMA-48 8.3.117
}

void AddAvatarAttr(int from, std::uint8_t to, std::string* out) {
  if (from == to) return;
  if (from >= 0 && (from & 0x7F) == (to & 0x7F) && (to & kBlink)) {
    *out += {kCtrlV, '\x02'};  // ^V^B: blink on is all that differs
    return;
  }
  *out += {kCtrlV, '\x01', static_cast<char>(to & 0x7F)};  // ^V^A
  if (to & kBlink) *out += {kCtrlV, '\x02'};
}

// What AddAnsiAttr and AddAvatarAttr append, counted without writing it:
// a few comparisons, cheaper at start than a table of every pair.
constexpr int AnsiAttrBytes(int from, std::uint8_t to) {
  const SgrList sgr = AnsiAttrChange(from, to);
  return sgr.count == 0 ? 0 : SgrBytes(sgr);
}

constexpr int AvatarAttrBytes(int from, std::uint8_t to) {
  if (from == to) return 0;
  if (from >= 0 && (from & 0x7F) == (to & 0x7F) && (to & kBlink)) return 2;
  return (to & kBlink) ? 5 : 3;
}

}  // namespace

void AppendAttr(TermKind kind, int from, std::uint8_t to, std::string* out) {
  if (kind == TermKind::kAnsi) AddAnsiAttr(from, to, out);
  if (kind == TermKind::kAvatar) AddAvatarAttr(from, to, out);
}

int AttrCost(TermKind kind, int from, std::uint8_t to) {
  if (kind == TermKind::kAnsi) return AnsiAttrBytes(from, to);
  if (kind == TermKind::kAvatar) return AvatarAttrBytes(from, to);
  return 0;
}

void AppendMove(TermKind kind, int from_row, int from_col, CursorKnown known,
                int to_row, int to_col, std::string* out, bool cha) {
  Move(kind, from_row, from_col, known, to_row, to_col, cha).AppendTo(out);
}

int MoveCost(TermKind kind, int from_row, int from_col, CursorKnown known,
             int to_row, int to_col, bool cha) {
  return Move(kind, from_row, from_col, known, to_row, to_col, cha).size();
}

void AppendEraseLine(TermKind kind, std::string* out) {
  if (kind == TermKind::kAnsi) *out += "\x1b[K";
  if (kind == TermKind::kAvatar) *out += {kCtrlV, '\x07'};
}

int EraseLineCost(TermKind kind) {
  return kind == TermKind::kAnsi ? 3 : kind == TermKind::kAvatar ? 2 : 0;
}

void AppendEraseChars(int count, std::string* out) {
  Form f;
  AddCsiStep(count, 'X', &f);
  f.AppendTo(out);
}

void AppendRepeatLast(int count, std::string* out) {
  Form f;
  AddCsiStep(count, 'b', &f);
  f.AppendTo(out);
}

int CsiCountCost(int count) {
  return count == 1 ? 3 : count < 10 ? 4 : count < 100 ? 5 : 6;
}

void AppendAvatarRepeat(std::uint8_t ch, int count, std::string* out) {
  *out += {'\x19', static_cast<char>(ch), static_cast<char>(count)};
}

}  // namespace kit
