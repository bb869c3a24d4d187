#include "kit/screen/screen_model.h"

#include <algorithm>

#include "kit/screen/ansi_parser.h"
#include "kit/screen/attr_table.h"
#include "kit/screen/avatar_parser.h"

namespace kit {

// Applies parser events to the model's cells, cursor and attribute, and
// keeps the doubt of screen_model.h.
class ScreenModel::Interpreter final : public ParserSink {
 public:
  explicit Interpreter(ScreenModel* model)
      : m_(*model), ansi_(this), avatar_(this, &ansi_) {}

  void Feed(std::string_view bytes) {
    if (avatar_on_) {
      avatar_.Feed(bytes);
    } else {
      ansi_.Feed(bytes);
    }
  }
  void SetAvatar(bool on) {
    if (on != avatar_on_) avatar_.Reset();
    avatar_on_ = on;
  }
  bool InSequence() const {
    return ansi_.InSequence() || (avatar_on_ && avatar_.InCode());
  }
  // The events the parser would make of `text`, without it.
  void Draw(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(text[i]);
      if (b >= 0x20 && b != 0x7F) continue;
      if (i > start) OnText(text.substr(start, i - start));
      OnControl(b);
      start = i + 1;
    }
    if (start < text.size()) OnText(text.substr(start));
  }

  void OnText(std::string_view text) override {
    for (char c : text) Put(static_cast<std::uint8_t>(c));
    ++m_.generation_;
  }
  void OnControl(std::uint8_t code) override;
  void OnCsi(const CsiParams& p, std::string_view intermediates,
             std::uint8_t final_byte) override;
  void OnEscape(std::string_view, std::uint8_t) override { Unknown(); }
  void OnDiscarded() override { Unknown(); }

  void EraseScreen() { Erase(0, 0, kScreenRows - 1, kScreenCols - 1); }

 private:
  using Handler = void (Interpreter::*)(const CsiParams&);
  // How a command leaves the two kinds of terminal when it follows a
  // character in column 80 (the wrap deferred or not): what it settles,
  // or where they part ways.
  enum class AfterWrap : std::uint8_t {
    kKeep,      // changes no position (SGR): the wrap is still to come
    kSettles,   // absolute in both axes: both agree again
    kRow,       // absolute column only: the row differs
    kCol,       // absolute row only: the column differs
    kParts,     // relative: row and column differ
    kCells,     // erases from the cursor: the cells differ
  };
  struct CsiEntry {
    std::uint8_t final_byte;
    std::uint8_t marker;
    Handler handler;
    AfterWrap after_wrap;
  };

  void Doubt(std::uint8_t bits) { m_.doubt_ |= bits; }
  void Unknown() {
    Doubt(kDoubtCursor | kDoubtAttr);
    m_.wrapped_ = false;
  }
  // Where a cell goes while the cursor or colour is in doubt, no one knows.
  void DrawnInDoubt() {
    if (m_.doubt_ & (kDoubtCursor | kDoubtAttr)) Doubt(kDoubtCells);
  }

  void Put(std::uint8_t ch) {
    last_ch_ = ch;
    DrawnInDoubt();
    m_.cells_[m_.cursor_row_][m_.cursor_col_] = Cell{ch, m_.attr_};
    m_.wrapped_ = ++m_.cursor_col_ == kScreenCols;
    if (m_.wrapped_) {  // immediate wrap
      m_.cursor_col_ = 0;
      LineFeed();
    }
  }
  void LineFeed() {
    if (m_.cursor_row_ < kScreenRows - 1) {
      ++m_.cursor_row_;
      return;
    }
    if (m_.doubt_ & kDoubtRow) Doubt(kDoubtCells);  // a scroll, or not
    std::move(m_.cells_.begin() + 1, m_.cells_.end(), m_.cells_.begin());
    m_.cells_.back().fill(Cell{' ', m_.attr_});
  }
  // Blanks the cells from (r0, c0) to (r1, c1) inclusive, in reading order.
  void Erase(int r0, int c0, int r1, int c1) {
    for (int r = r0; r <= r1; ++r) {
      const int from = r == r0 ? c0 : 0;
      const int to = r == r1 ? c1 : kScreenCols - 1;
      for (int c = from; c <= to; ++c) m_.cells_[r][c] = Cell{' ', m_.attr_};
    }
  }
  // What a character in column 80 leaves behind when `after` comes next.
  // On the bottom row the model has scrolled already and a deferring
  // terminal has not: only a character makes them agree.
  void PartWays(AfterWrap after) {
    if (!m_.wrapped_ || after == AfterWrap::kKeep) return;
    const bool bottom = m_.cursor_row_ == kScreenRows - 1;
    switch (after) {
      case AfterWrap::kKeep:
      case AfterWrap::kSettles:
        break;
      case AfterWrap::kRow: Doubt(bottom ? kDoubtCells : kDoubtRow); break;
      case AfterWrap::kCol: Doubt(kDoubtCol); break;
      case AfterWrap::kParts: Doubt(kDoubtCursor); break;
      case AfterWrap::kCells: Doubt(kDoubtCursor | kDoubtCells); break;
    }
    if (bottom && after != AfterWrap::kSettles) Doubt(kDoubtCells);
  }

  void CursorUp(const CsiParams& p) { m_.cursor_row_ -= p.Param(0, 1, 1); }
  void CursorDown(const CsiParams& p) { m_.cursor_row_ += p.Param(0, 1, 1); }
  void CursorForward(const CsiParams& p) { m_.cursor_col_ += p.Param(0, 1, 1); }
  void CursorBack(const CsiParams& p) { m_.cursor_col_ -= p.Param(0, 1, 1); }
  void NextLine(const CsiParams& p) {
    m_.cursor_row_ += p.Param(0, 1, 1);
    ToColumnOne();
  }
  void PrecedingLine(const CsiParams& p) {
    m_.cursor_row_ -= p.Param(0, 1, 1);
    ToColumnOne();
  }
  void ToColumnOne() {
    m_.cursor_col_ = 0;
    m_.doubt_ &= static_cast<std::uint8_t>(~kDoubtCol);
  }
  void CursorPosition(const CsiParams& p) {
    m_.cursor_row_ = p.Param(0, 1, 1) - 1;
    m_.cursor_col_ = p.Param(1, 1, 1) - 1;
    m_.doubt_ &= static_cast<std::uint8_t>(~kDoubtCursor);
  }
  void ColumnAbsolute(const CsiParams& p) {
    m_.cursor_col_ = p.Param(0, 1, 1) - 1;
    m_.doubt_ &= static_cast<std::uint8_t>(~kDoubtCol);
  }
  void RowAbsolute(const CsiParams& p) {
    m_.cursor_row_ = p.Param(0, 1, 1) - 1;
    m_.doubt_ &= static_cast<std::uint8_t>(~kDoubtRow);
  }
  void EraseCharacters(const CsiParams& p) {
    DrawnInDoubt();
    const int last = std::min(m_.cursor_col_ + p.Param(0, 1, 1), kScreenCols);
    for (int c = m_.cursor_col_; c < last; ++c) {
      m_.cells_[m_.cursor_row_][c] = Cell{' ', m_.attr_};
    }
  }
  // The last character written, again, wrapping and scrolling as text does.
  void RepeatCharacter(const CsiParams& p) {
    if (last_ch_ == 0) return;
    for (int n = std::min(p.Param(0, 1, 1), kScreenRows * kScreenCols); n > 0;
         --n) {
      Put(last_ch_);
    }
  }
  void EraseInDisplay(const CsiParams& p);
  void EraseInLine(const CsiParams& p);
  void SelectGraphicRendition(const CsiParams& p);
  void SaveCursor(const CsiParams&) {
    saved_row_ = m_.cursor_row_;
    saved_col_ = m_.cursor_col_;
    saved_doubt_ = static_cast<std::uint8_t>(
        (m_.doubt_ & kDoubtCursor) | (m_.wrapped_ ? kDoubtCursor : 0));
  }
  void RestoreCursor(const CsiParams&) {
    m_.cursor_row_ = saved_row_;
    m_.cursor_col_ = saved_col_;
    m_.doubt_ = static_cast<std::uint8_t>(
        (m_.doubt_ & ~kDoubtCursor) | saved_doubt_);
  }

  static constexpr CsiEntry kCsiTable[] = {
      {'A', 0, &Interpreter::CursorUp, AfterWrap::kParts},  // CUU, 8.3.22
      {'B', 0, &Interpreter::CursorDown, AfterWrap::kParts},  // CUD, 8.3.19
      {'C', 0, &Interpreter::CursorForward, AfterWrap::kParts},  // CUF 8.3.20
      {'D', 0, &Interpreter::CursorBack, AfterWrap::kParts},  // CUB, 8.3.18
      {'E', 0, &Interpreter::NextLine, AfterWrap::kParts},  // CNL, 8.3.12
      {'F', 0, &Interpreter::PrecedingLine, AfterWrap::kParts},  // CPL 8.3.13
      {'G', 0, &Interpreter::ColumnAbsolute, AfterWrap::kRow},  // CHA, 8.3.9
      {'`', 0, &Interpreter::ColumnAbsolute, AfterWrap::kRow},  // HPA 8.3.57
      {'a', 0, &Interpreter::CursorForward, AfterWrap::kParts},  // HPR 8.3.59
      {'d', 0, &Interpreter::RowAbsolute, AfterWrap::kCol},  // VPA, 8.3.158
      {'e', 0, &Interpreter::CursorDown, AfterWrap::kParts},  // VPR, 8.3.160
      {'H', 0, &Interpreter::CursorPosition, AfterWrap::kSettles},  // CUP
      {'f', 0, &Interpreter::CursorPosition, AfterWrap::kSettles},  // HVP
      {'J', 0, &Interpreter::EraseInDisplay, AfterWrap::kCells},  // ED 8.3.39
      {'K', 0, &Interpreter::EraseInLine, AfterWrap::kCells},  // EL, 8.3.41
      {'X', 0, &Interpreter::EraseCharacters, AfterWrap::kCells},  // ECH 8.3.38
      // REP writes characters, which settle a pending wrap as text does.
      {'b', 0, &Interpreter::RepeatCharacter, AfterWrap::kKeep},  // REP 8.3.103
      {'m', 0, &Interpreter::SelectGraphicRendition,
       AfterWrap::kKeep},  // SGR, 8.3.117
      {'s', 0, &Interpreter::SaveCursor, AfterWrap::kKeep},  // SCOSC
      {'u', 0, &Interpreter::RestoreCursor, AfterWrap::kSettles},  // SCORC
  };

  ScreenModel& m_;
  AnsiParser ansi_;
  AvatarParser avatar_;
  bool avatar_on_ = false;
  std::uint8_t last_ch_ = 0;  // for REP; 0 before any character
  int saved_row_ = 0;
  int saved_col_ = 0;
  std::uint8_t saved_doubt_ = 0;
};

void ScreenModel::Interpreter::OnControl(std::uint8_t code) {
  const bool bottom = m_.cursor_row_ == kScreenRows - 1;
  switch (code) {
    case '\r':
      // Deferred, the wrap has not happened: a CR stays on the row.
      if (m_.wrapped_) Doubt(bottom ? kDoubtCells : kDoubtRow);
      ToColumnOne();
      break;
    case '\n':
      PartWays(AfterWrap::kParts);
      LineFeed();
      break;
    case '\b':
      PartWays(AfterWrap::kParts);
      m_.cursor_col_ = std::max(m_.cursor_col_ - 1, 0);
      break;
    case '\t':
      PartWays(AfterWrap::kParts);
      m_.cursor_col_ = std::min((m_.cursor_col_ / 8 + 1) * 8, kScreenCols - 1);
      break;
    case '\f':  // the DOS console and BBS terminals clear on form feed
      EraseScreen();
      ++m_.clears_;
      m_.cursor_row_ = m_.cursor_col_ = 0;
      Doubt(kDoubtCursor);  // a line feed on xterm-family terminals
      break;
    default: return;  // NUL, BEL, DEL and the rest draw nothing
  }
  m_.wrapped_ = false;
  ++m_.generation_;
}

void ScreenModel::Interpreter::OnCsi(const CsiParams& p,
                                     std::string_view intermediates,
                                     std::uint8_t final_byte) {
  if (intermediates.empty()) {
    for (const CsiEntry& e : kCsiTable) {
      if (e.final_byte != final_byte || e.marker != p.marker) continue;
      PartWays(e.after_wrap);
      (this->*e.handler)(p);
      m_.cursor_row_ = std::clamp(m_.cursor_row_, 0, kScreenRows - 1);
      m_.cursor_col_ = std::clamp(m_.cursor_col_, 0, kScreenCols - 1);
      if (e.after_wrap != AfterWrap::kKeep) m_.wrapped_ = false;
      ++m_.generation_;
      return;
    }
  }
  Unknown();
}

void ScreenModel::Interpreter::EraseInDisplay(const CsiParams& p) {
  const int row = m_.cursor_row_;
  const int col = m_.cursor_col_;
  const int mode = p.Param(0, 0, 0);
  if (mode == 2) {
    // Every cell, wherever the cursor is; ANSI.SYS homes the cursor too,
    // xterm-family terminals leave it.
    m_.doubt_ &= static_cast<std::uint8_t>(~kDoubtCells);
    if (m_.doubt_ & kDoubtAttr) Doubt(kDoubtCells);
    EraseScreen();
    ++m_.clears_;
    m_.cursor_row_ = m_.cursor_col_ = 0;
    Doubt(kDoubtCursor);
    return;
  }
  DrawnInDoubt();
  switch (mode) {
    case 0: Erase(row, col, kScreenRows - 1, kScreenCols - 1); break;
    case 1: Erase(0, 0, row, col); break;
    default: break;
  }
}

void ScreenModel::Interpreter::EraseInLine(const CsiParams& p) {
  const int row = m_.cursor_row_;
  DrawnInDoubt();
  switch (p.Param(0, 0, 0)) {
    case 0: Erase(row, m_.cursor_col_, row, kScreenCols - 1); break;
    case 1: Erase(row, 0, row, m_.cursor_col_); break;
    case 2: Erase(row, 0, row, kScreenCols - 1); break;
    default: break;
  }
}

// The pen: colours as given, and the reverse flag that swaps them on
// screen. m_.attr_ is what shows, so under reverse a foreground colour
// lands in the background bits and back.
void ScreenModel::Interpreter::SelectGraphicRendition(const CsiParams& p) {
  ++m_.colour_codes_;
  auto swap = [this] {
    m_.attr_ = ApplySgrParam(m_.attr_, 7);
    m_.reverse_ = !m_.reverse_;
  };
  const int count = std::max(p.count, 1);  // ESC[m is ESC[0m
  for (int i = 0; i < count; ++i) {
    int v = p.Param(i, 0, 0);
    if (v == 39) v = 37;  // the default colours: grey on black
    if (v == 49) v = 40;
    if (m_.reverse_ && v >= 30 && v <= 47 && v != 38) {
      v += v < 40 ? 10 : -10;  // the other half of the attribute
    }
    switch (v) {
      case 0:
        m_.attr_ = kDefaultAttr;
        m_.reverse_ = false;
        m_.doubt_ &= static_cast<std::uint8_t>(~kDoubtAttr);
        break;
      case 1: case 5: m_.attr_ = ApplySgrParam(m_.attr_, v); break;
      case 7: if (!m_.reverse_) swap(); break;
      case 27: if (m_.reverse_) swap(); break;
      case 22: m_.attr_ &= static_cast<std::uint8_t>(~kBright); break;
      case 25: m_.attr_ &= static_cast<std::uint8_t>(~kBlink); break;
      case 38: case 48:  // extended colour: its arguments are no SGR codes
        Doubt(kDoubtAttr);
        return;
      default:
        if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47)) {
          m_.attr_ = ApplySgrParam(m_.attr_, v);
        } else {
          Doubt(kDoubtAttr);
        }
    }
  }
}

ScreenModel::ScreenModel() : interpreter_(std::make_unique<Interpreter>(this)) {}

// Defined here because unique_ptr needs the complete Interpreter type to delete it.
ScreenModel::~ScreenModel() = default;

void ScreenModel::SetAvatar(bool on) { interpreter_->SetAvatar(on); }

void ScreenModel::Feed(std::string_view bytes) {
  parsed_bytes_ += bytes.size();
  interpreter_->Feed(bytes);
}

void ScreenModel::Draw(std::string_view text) { interpreter_->Draw(text); }

void ScreenModel::Clear() {
  interpreter_->EraseScreen();
  cursor_row_ = cursor_col_ = 0;
  wrapped_ = false;
  ++generation_;
}

bool ScreenModel::InSequence() const { return interpreter_->InSequence(); }

void ScreenModel::SetAttr(std::uint8_t attr) {
  attr_ = attr;
  reverse_ = false;
  doubt_ &= static_cast<std::uint8_t>(~kDoubtAttr);
  ++generation_;
}

void ScreenModel::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kScreenRows - 1);
  cursor_col_ = std::clamp(col, 0, kScreenCols - 1);
  wrapped_ = false;
  doubt_ &= static_cast<std::uint8_t>(~kDoubtCursor);
  ++generation_;
}

void ScreenModel::SetCell(int row, int col, Cell cell) {
  cells_[row][col] = cell;
  ++generation_;
}

void ScreenModel::CopyScreen(const ScreenModel& other) {
  cells_ = other.cells_;
  cursor_row_ = other.cursor_row_;
  cursor_col_ = other.cursor_col_;
  attr_ = other.attr_;
  wrapped_ = other.wrapped_;
  reverse_ = other.reverse_;
  doubt_ = other.doubt_;
  ++generation_;
}

}  // namespace kit
