#include "kit/output/encoder.h"

#include <algorithm>

#include "kit/output/screen_diff.h"

namespace kit {
namespace {

constexpr char kFormFeed = '\f';
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlV = 0x16;
constexpr std::uint8_t kCtrlY = 0x19;
constexpr int kAvatarClearAttr = 0x03;  // AVT/0: ^L resets to cyan on black

bool Printable(std::uint8_t b) { return (b >= 0x20 && b != 0x7F); }

// Bytes the frame can take: what draws, and the moves the screen model
// makes of CR, LF, BS and TAB.
bool Frameable(std::uint8_t b) {
  return Printable(b) || b == '\r' || b == '\n' || b == '\b' || b == '\t';
}

// The last clear in `bytes` (form feed or ED 2) homes the cursor on some
// terminals and not on others, unless a CUP or HVP follows it.
bool LeavesCursorUncertain(std::string_view bytes) {
  const std::size_t ff = bytes.rfind(kFormFeed);
  const std::size_t ed = bytes.rfind("\x1b[2J");
  std::size_t from = std::string_view::npos;
  if (ff != std::string_view::npos) from = ff;
  if (ed != std::string_view::npos &&
      (from == std::string_view::npos || ed > from)) {
    from = ed + 3;
  }
  if (from == std::string_view::npos) return false;
  // Any CSI ending in H or f after it puts the cursor somewhere exact.
  for (std::size_t i = from + 1; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    std::size_t j = i + 2;
    while (j < bytes.size() && static_cast<std::uint8_t>(bytes[j]) >= 0x20 &&
           static_cast<std::uint8_t>(bytes[j]) < 0x40) {
      ++j;
    }
    if (j < bytes.size() && (bytes[j] == 'H' || bytes[j] == 'f')) return false;
  }
  return true;
}

bool Clears(std::string_view bytes) {
  return bytes.find(kFormFeed) != std::string_view::npos ||
         bytes.find("\x1b[2J") != std::string_view::npos;
}

}  // namespace

Encoder::Encoder(TermKind kind)
    : kind_(kind),
      shown_(std::make_unique<ScreenModel>()),
      wanted_(std::make_unique<ScreenModel>()) {
  shown_->SetAvatar(kind == TermKind::kAvatar);
}

Encoder::~Encoder() = default;
Encoder::Encoder(Encoder&&) noexcept = default;
Encoder& Encoder::operator=(Encoder&&) noexcept = default;

TermState Encoder::state() const {
  return {wanted_->attr(), wanted_->cursor_row() + 1,
          wanted_->cursor_col() + 1};
}

TermState Encoder::terminal() const {
  if (cursor_ != CursorKnown::kYes) return {attr_, -1, -1};
  return {attr_, shown_->cursor_row() + 1, shown_->cursor_col() + 1};
}

const ScreenModel& Encoder::wanted() const { return *wanted_; }
const ScreenModel& Encoder::shown() const { return *shown_; }

bool Encoder::Framing() const {
  return kind_ != TermKind::kPlain && cells_known_;
}

void Encoder::SetAttr(std::uint8_t attr, std::string* /*out*/) {
  if (kind_ == TermKind::kPlain) return;
  wanted_->SetAttr(attr);
  attr_asked_ = true;
}

void Encoder::MoveTo(int row, int col, std::string* /*out*/) {
  if (kind_ == TermKind::kPlain) return;
  wanted_->SetCursor(std::min(row, kScreenRows) - 1,
                     std::min(col, kScreenCols) - 1);
  dirty_ = true;
  move_asked_ = true;
}

void Encoder::Repeat(std::uint8_t ch, int count, std::string* out) {
  if (count <= 0) return;
  Text(std::string(static_cast<std::size_t>(count), static_cast<char>(ch)),
       out);
}

void Encoder::Text(std::string_view text, std::string* out) {
  if (text.empty()) return;
  if (kind_ == TermKind::kPlain) {
    Plain(text, out);
    return;
  }
  // A control sequence split over two calls ends as it began.
  if (!Framing() || shown_->InSequence()) {
    Stream(text, out);
    return;
  }
  // Where the frame's cursor goes, to see a scroll coming.
  int row = wanted_->cursor_row();
  int col = wanted_->cursor_col();
  std::size_t start = 0;
  auto frame_up_to = [&](std::size_t end) {
    if (end > start) {
      wanted_->Draw(text.substr(start, end - start));
      dirty_ = true;
    }
    start = end;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b == kFormFeed) {
      frame_up_to(i);
      ClearScreen(out);
      start = i + 1;
      row = col = 0;
      continue;
    }
    const bool last_row = row == kScreenRows - 1;
    const bool scrolls = (b == '\n' && last_row) ||
                         (Printable(b) && last_row && col == kScreenCols - 1);
    if (!Frameable(b) || scrolls) {
      frame_up_to(i);
      if (b == 0x00 || b == 0x07) {  // NUL, BEL: nothing drawn, nothing moved
        Stream(text.substr(i, 1), out);
        start = i + 1;
        continue;
      }
      Stream(text.substr(i), out);
      return;
    }
    if (Printable(b)) {
      if (++col == kScreenCols) {
        col = 0;
        ++row;
      }
    } else if (b == '\n') {
      ++row;
    } else if (b == '\r') {
      col = 0;
    } else if (b == '\b') {
      col = std::max(col - 1, 0);
    } else {  // TAB, as the screen model takes it
      col = std::min((col / 8 + 1) * 8, kScreenCols - 1);
    }
  }
  frame_up_to(text.size());
}

void Encoder::ClearScreen(std::string* out) {
  if (kind_ == TermKind::kPlain) {
    Plain(std::string_view(&kFormFeed, 1), out);
    return;
  }
  // What the frame holds goes first: a terminal that takes the form feed
  // as a line feed keeps it on its screen, as it would have shown it.
  Flush(out);
  // ANSI clears in the current colour (before anything set one, the
  // BBS's); AVT/0 ^L sets its own.
  std::string bytes;
  const std::uint8_t attr = wanted_->attr();
  if (kind_ == TermKind::kAnsi && (attr_ != kUnknownAttr || attr_asked_)) {
    AppendAttr(kind_, attr_, attr, &bytes);
    attr_ = attr;
  }
  bytes += kFormFeed;
  out->append(bytes);
  shown_->Feed(bytes);
  if (kind_ == TermKind::kAvatar) attr_ = kAvatarClearAttr;
  cursor_ = CursorKnown::kNo;
  cells_known_ = true;
  cells_trusted_ = true;
  TakeUpShown();
}

void Encoder::Raw(std::string_view bytes, std::string* out) {
  if (kind_ == TermKind::kPlain) {
    Plain(bytes, out);
    return;
  }
  CatchUp(out);
  out->append(bytes);
  shown_->Feed(bytes);
  // A screen file is art made for the screen model's terminal: where it
  // leaves the cursor and colour is taken from the model, clears aside.
  attr_ = shown_->attr();
  cursor_ = LeavesCursorUncertain(bytes)       ? CursorKnown::kNo
            : shown_->wrapped_at_last_column() ? CursorKnown::kPendingWrap
                                               : CursorKnown::kYes;
  if (Clears(bytes)) {
    cells_known_ = true;
    cells_trusted_ = true;
  }
  TakeUpShown();
}

void Encoder::Flush(std::string* out) {
  // Nothing of ours goes into the middle of a control sequence.
  if (kind_ == TermKind::kPlain || shown_->InSequence()) return;
  if (!Framing()) {
    CatchUp(out);
    return;
  }
  if (!dirty_) return;
  std::string bytes;
  const TermSide have{shown_.get(), cursor_, attr_, cells_trusted_};
  const DiffEnd end = AppendScreenChange(kind_, have, *wanted_, &bytes);
  out->append(bytes);
  shown_->Feed(bytes);
  cursor_ = end.cursor;
  attr_ = end.attr;
  cells_trusted_ = true;
  dirty_ = false;
}

void Encoder::DistrustCells() {
  cells_trusted_ = false;
  dirty_ = true;
}

void Encoder::CatchUp(std::string* out) {
  if (shown_->InSequence()) return;
  if (Framing()) Flush(out);
  std::string bytes;
  if (cursor_ == CursorKnown::kYes || move_asked_ || Framing()) {
    AppendMove(kind_, shown_->cursor_row(), shown_->cursor_col(), cursor_,
               wanted_->cursor_row(), wanted_->cursor_col(), &bytes);
    cursor_ = CursorKnown::kYes;
  }
  if (attr_ != kUnknownAttr || attr_asked_ || Framing()) {
    AppendAttr(kind_, attr_, wanted_->attr(), &bytes);
    attr_ = wanted_->attr();
  }
  out->append(bytes);
  shown_->Feed(bytes);
  move_asked_ = attr_asked_ = false;
}

// Text as it stands, where the frame's cursor and colour are. What the
// terminal makes of it is tracked byte by byte: control sequences leave
// colour and cursor unknown, a form feed the cursor, and a move after a
// character in column 80 depends on the terminal.
void Encoder::Stream(std::string_view bytes, std::string* out) {
  CatchUp(out);
  out->append(bytes);
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    shown_->Feed(std::string_view(&c, 1));
    const bool avatar_code =
        kind_ == TermKind::kAvatar && (b == kCtrlV || b == kCtrlY);
    if (b == kEsc || avatar_code) {
      cursor_ = CursorKnown::kNo;
      attr_ = kUnknownAttr;
    } else if (b == kFormFeed) {
      cursor_ = CursorKnown::kNo;
      cells_known_ = true;
      if (kind_ == TermKind::kAvatar) attr_ = kAvatarClearAttr;
    } else if (cursor_ == CursorKnown::kNo) {
      continue;
    } else if (Printable(b)) {
      cursor_ = shown_->wrapped_at_last_column() ? CursorKnown::kPendingWrap
                                                 : CursorKnown::kYes;
    } else if (b == '\r' || b == '\n' || b == '\b' || b == '\t') {
      if (cursor_ == CursorKnown::kPendingWrap) cursor_ = CursorKnown::kNo;
    }
  }
  if (bytes.find("\x1b[2J") != std::string_view::npos) cells_known_ = true;
  TakeUpShown();
}

// Plain text goes as it is; the screens follow it, so that state() still
// says where the text has got to.
void Encoder::Plain(std::string_view bytes, std::string* out) {
  out->append(bytes);
  shown_->Feed(bytes);
  wanted_->CopyScreen(*shown_);
}

void Encoder::TakeUpShown() {
  wanted_->CopyScreen(*shown_);
  // An unknown cursor is put in place at the next flush.
  dirty_ = cursor_ != CursorKnown::kYes;
}

}  // namespace kit
