#include "kit/screen/screen_model.h"

#include <algorithm>

#include "kit/screen/ansi_parser.h"
#include "kit/screen/attr_table.h"
#include "kit/screen/avatar_parser.h"

namespace kit {

// Applies parser events to the model's cells, cursor and attribute.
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
  void OnEscape(std::string_view, std::uint8_t) override {}

  void EraseScreen() { Erase(0, 0, kScreenRows - 1, kScreenCols - 1); }

 private:
  using Handler = void (Interpreter::*)(const CsiParams&);
  struct CsiEntry {
    std::uint8_t final_byte;
    std::uint8_t marker;
    Handler handler;
  };

  void Put(std::uint8_t ch) {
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

  void CursorUp(const CsiParams& p) { m_.cursor_row_ -= p.Param(0, 1, 1); }
  void CursorDown(const CsiParams& p) { m_.cursor_row_ += p.Param(0, 1, 1); }
  void CursorForward(const CsiParams& p) { m_.cursor_col_ += p.Param(0, 1, 1); }
  void CursorBack(const CsiParams& p) { m_.cursor_col_ -= p.Param(0, 1, 1); }
  void CursorPosition(const CsiParams& p) {
    m_.cursor_row_ = p.Param(0, 1, 1) - 1;
    m_.cursor_col_ = p.Param(1, 1, 1) - 1;
  }
  void EraseInDisplay(const CsiParams& p);
  void EraseInLine(const CsiParams& p);
  void SelectGraphicRendition(const CsiParams& p);
  void SaveCursor(const CsiParams&) {
    saved_row_ = m_.cursor_row_;
    saved_col_ = m_.cursor_col_;
  }
  void RestoreCursor(const CsiParams&) {
    m_.cursor_row_ = saved_row_;
    m_.cursor_col_ = saved_col_;
  }

  static constexpr CsiEntry kCsiTable[] = {
      {'A', 0, &Interpreter::CursorUp},        // CUU, ECMA-48 8.3.22
      {'B', 0, &Interpreter::CursorDown},      // CUD, ECMA-48 8.3.19
      {'C', 0, &Interpreter::CursorForward},   // CUF, ECMA-48 8.3.20
      {'D', 0, &Interpreter::CursorBack},      // CUB, ECMA-48 8.3.18
      {'H', 0, &Interpreter::CursorPosition},  // CUP, ECMA-48 8.3.21
      {'f', 0, &Interpreter::CursorPosition},  // HVP, ECMA-48 8.3.63
      {'J', 0, &Interpreter::EraseInDisplay},  // ED, ECMA-48 8.3.39
      {'K', 0, &Interpreter::EraseInLine},     // EL, ECMA-48 8.3.41
      {'m', 0, &Interpreter::SelectGraphicRendition},  // SGR, 8.3.117
      {'s', 0, &Interpreter::SaveCursor},      // SCOSC (ANSI.SYS save)
      {'u', 0, &Interpreter::RestoreCursor},   // SCORC (ANSI.SYS restore)
  };

  ScreenModel& m_;
  AnsiParser ansi_;
  AvatarParser avatar_;
  bool avatar_on_ = false;
  int saved_row_ = 0;
  int saved_col_ = 0;
};

void ScreenModel::Interpreter::OnControl(std::uint8_t code) {
  switch (code) {
    case '\r': m_.cursor_col_ = 0; break;
    case '\n': LineFeed(); break;
    case '\b': m_.cursor_col_ = std::max(m_.cursor_col_ - 1, 0); break;
    case '\t':
      m_.cursor_col_ = std::min((m_.cursor_col_ / 8 + 1) * 8, kScreenCols - 1);
      break;
    case '\f':  // the DOS console and BBS terminals clear on form feed
      EraseScreen();
      m_.cursor_row_ = m_.cursor_col_ = 0;
      break;
    default: return;  // NUL, BEL, DEL and the rest draw nothing
  }
  m_.wrapped_ = false;
  ++m_.generation_;
}

void ScreenModel::Interpreter::OnCsi(const CsiParams& p,
                                     std::string_view intermediates,
                                     std::uint8_t final_byte) {
  if (!intermediates.empty()) return;
  for (const CsiEntry& e : kCsiTable) {
    if (e.final_byte == final_byte && e.marker == p.marker) {
      (this->*e.handler)(p);
      m_.cursor_row_ = std::clamp(m_.cursor_row_, 0, kScreenRows - 1);
      m_.cursor_col_ = std::clamp(m_.cursor_col_, 0, kScreenCols - 1);
      m_.wrapped_ = false;
      ++m_.generation_;
      return;
    }
  }
}

void ScreenModel::Interpreter::EraseInDisplay(const CsiParams& p) {
  const int row = m_.cursor_row_;
  const int col = m_.cursor_col_;
  switch (p.Param(0, 0, 0)) {
    case 0: Erase(row, col, kScreenRows - 1, kScreenCols - 1); break;
    case 1: Erase(0, 0, row, col); break;
    case 2:  // ANSI.SYS homes the cursor too
      EraseScreen();
      m_.cursor_row_ = m_.cursor_col_ = 0;
      break;
    default: break;
  }
}

void ScreenModel::Interpreter::EraseInLine(const CsiParams& p) {
  const int row = m_.cursor_row_;
  switch (p.Param(0, 0, 0)) {
    case 0: Erase(row, m_.cursor_col_, row, kScreenCols - 1); break;
    case 1: Erase(row, 0, row, m_.cursor_col_); break;
    case 2: Erase(row, 0, row, kScreenCols - 1); break;
    default: break;
  }
}

void ScreenModel::Interpreter::SelectGraphicRendition(const CsiParams& p) {
  if (p.count == 0) {
    m_.attr_ = kDefaultAttr;
    return;
  }
  for (int i = 0; i < p.count; ++i) {
    m_.attr_ = ApplySgrParam(m_.attr_, p.Param(i, 0, 0));
  }
}

ScreenModel::ScreenModel() : interpreter_(std::make_unique<Interpreter>(this)) {}

ScreenModel::~ScreenModel() = default;

void ScreenModel::SetAvatar(bool on) { interpreter_->SetAvatar(on); }

void ScreenModel::Feed(std::string_view bytes) {
  parsed_bytes_ += bytes.size();
  interpreter_->Feed(bytes);
}

void ScreenModel::Draw(std::string_view text) { interpreter_->Draw(text); }

bool ScreenModel::InSequence() const { return interpreter_->InSequence(); }

void ScreenModel::Clear() {
  interpreter_->EraseScreen();
  cursor_row_ = cursor_col_ = 0;
  wrapped_ = false;
  ++generation_;
}

void ScreenModel::SetAttr(std::uint8_t attr) {
  attr_ = attr;
  ++generation_;
}

void ScreenModel::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kScreenRows - 1);
  cursor_col_ = std::clamp(col, 0, kScreenCols - 1);
  wrapped_ = false;
  ++generation_;
}

void ScreenModel::CopyScreen(const ScreenModel& other) {
  cells_ = other.cells_;
  cursor_row_ = other.cursor_row_;
  cursor_col_ = other.cursor_col_;
  attr_ = other.attr_;
  wrapped_ = other.wrapped_;
  ++generation_;
}

}  // namespace kit
