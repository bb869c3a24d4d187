#include "kit/output/encoder.h"

#include <algorithm>
#include <array>

#include "kit/output/screen_diff.h"
#include "kit/screen/attr_table.h"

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

}  // namespace

struct Encoder::FileCells {
  std::array<std::array<Cell, kScreenCols>, kScreenRows> before;
  std::array<std::array<Cell, kScreenCols>, kScreenRows> with;

  // A cell the file changed and nothing has drawn over since.
  bool FileOnly(const ScreenModel& wanted, int r, int c) const {
    return !(with[r][c] == before[r][c]) && wanted.At(r, c) == with[r][c];
  }
};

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

bool Encoder::Resync(const ScreenModel& terminal) {
  if (!Framing() || InFile() || shown_->InSequence()) return false;
  shown_->CopyScreen(terminal);
  cursor_ = CursorKnown::kNo;
  attr_ = kUnknownAttr;
  dirty_ = true;
  return true;
}

void Encoder::SetAttr(std::uint8_t attr, std::string* /*out*/) {
  EndFile();  // a file in progress ends where it got to
  if (kind_ == TermKind::kPlain) return;
  wanted_->SetAttr(attr);
  attr_asked_ = true;
}

void Encoder::MoveTo(int row, int col, std::string* /*out*/) {
  EndFile();  // a file in progress ends where it got to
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
  EndFile();  // a file in progress ends where it got to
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
  EndFile();  // a file in progress ends where it got to
  if (kind_ == TermKind::kPlain) {
    Plain(std::string_view(&kFormFeed, 1), out);
    return;
  }
  // What the frame holds goes first: a terminal that takes the form feed
  // as a line feed keeps it on its screen, as it would have shown it.
  Flush(out);
  held_.reset();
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
  std::string plan;
  BeginFile(bytes, /*may_frame=*/false, out, &plan);
  out->append(plan);
  SentFile(plan);
  EndFile();
}

bool Encoder::FileThroughFrame(std::string_view file, ScreenModel* with,
                               std::string* diff, DiffEnd* end) const {
  if (!Framing() || InFile() || shown_->InSequence()) return false;
  // From where the kit wants the cursor and colour, as the file would go.
  with->SetAvatar(kind_ == TermKind::kAvatar);
  with->CopyScreen(*wanted_);
  with->SetCursor(wanted_->cursor_row(), wanted_->cursor_col());
  with->SetDoubt(0);
  with->Feed(file);
  if (with->doubt() != 0 || with->InSequence()) return false;
  // The difference can only erase the bottom-right cell (writing it
  // scrolls): a file that leaves it blank in a colour ANSI does not erase
  // in (bright or blink, scrolling) goes as it stands.
  const Cell& corner = with->At(kScreenRows - 1, kScreenCols - 1);
  if (shown_->At(kScreenRows - 1, kScreenCols - 1) != corner &&
      !BottomRightErasable(kind_, corner)) {
    return false;
  }
  // Where the file leaves the cursor is the frame's business, and the kit
  // mostly moves on at once: the difference ends where its last cell does.
  int last = -1;
  for (int p = 0; p < kScreenRows * kScreenCols; ++p) {
    const int r = p / kScreenCols;
    const int c = p % kScreenCols;
    if (!cells_trusted_ || shown_->At(r, c) != with->At(r, c)) last = p;
  }
  const int end_row = with->cursor_row();
  const int end_col = with->cursor_col();
  if (last < 0 && cursor_ == CursorKnown::kYes) {
    with->SetCursor(shown_->cursor_row(), shown_->cursor_col());
  } else if (last >= 0 && last + 1 < kScreenRows * kScreenCols) {
    with->SetCursor((last + 1) / kScreenCols, (last + 1) % kScreenCols);
  }
  const TermSide have{shown_.get(), cursor_, attr_, cells_trusted_, extras_};
  *end = AppendScreenChange(kind_, have, *with, diff);
  with->SetCursor(end_row, end_col);
  // Raw, the file would go after what the frame holds.
  std::size_t held = 0;
  if (dirty_) {
    std::string bytes;
    (void)AppendScreenChange(kind_, have, *wanted_, &bytes);
    held = bytes.size();
  }
  return diff->size() <= file.size() + held;
}

void Encoder::BeginFile(std::string_view file, bool may_frame,
                        std::string* out, std::string* plan) {
  EndFile();  // a file in progress ends where it got to
  held_.reset();
  plan->clear();
  file_left_ = 0;
  if (kind_ == TermKind::kPlain) {
    file_way_ = FileWay::kRaw;
    plan->assign(file);
    file_left_ = plan->size();
    return;
  }
  if (may_frame) {
    ScreenModel with;
    DiffEnd end;
    if (FileThroughFrame(file, &with, plan, &end)) {
      // A colour the file sets is the program's from now on, as it would
      // be on the terminal had the file gone raw: a clear is made in it.
      attr_asked_ = attr_asked_ || with.colour_codes() > 0;
      file_cells_ = std::make_unique<FileCells>();
      for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c) {
          file_cells_->before[r][c] = wanted_->At(r, c);
          file_cells_->with[r][c] = with.At(r, c);
        }
      }
      wanted_->CopyScreen(with);
      file_way_ = FileWay::kFrame;
      file_end_cursor_ = end.cursor;
      file_end_attr_ = end.attr;
      file_left_ = plan->size();
      plan_size_ = plan->size();
      // Cut short, the bytes sent say where the terminal stands.
      shown_->SetDoubt(static_cast<std::uint8_t>(
          (cursor_ == CursorKnown::kNo ? kDoubtCursor : 0) |
          (attr_ == kUnknownAttr ? kDoubtAttr : 0)));
      return;
    }
    plan->clear();
  }
  CatchUp(out);
  file_way_ = FileWay::kRaw;
  file_clears_ = shown_->clears();
  shown_->SetDoubt(static_cast<std::uint8_t>(
      (cursor_ == CursorKnown::kNo ? kDoubtCursor : 0) |
      (attr_ == kUnknownAttr ? kDoubtAttr : 0)));
  plan->assign(file);
  file_left_ = plan->size();
  file_lf_uncertain_ = false;
}

void Encoder::SentFile(std::string_view piece) {
  file_left_ -= std::min(file_left_, piece.size());
  if (kind_ == TermKind::kPlain) {
    shown_->Feed(piece);
    wanted_->CopyScreen(*shown_);
    return;
  }
  // An LF that leaves a column other than the first may have been sent on
  // as CR LF: until a CR the column is not known.
  for (char c : piece) {
    const auto b = static_cast<std::uint8_t>(c);
    if (!shown_->InSequence()) {
      if (b == '\n' && shown_->cursor_col() != 0) file_lf_uncertain_ = true;
      if (b == '\r') file_lf_uncertain_ = false;
    }
    shown_->Feed(std::string_view(&c, 1));
  }
}

bool Encoder::KeepFileInFrame(bool stoppable) {
  if (file_way_ != FileWay::kFrame || file_left_ != plan_size_) return false;
  file_way_ = FileWay::kNone;
  dirty_ = true;
  if (stoppable) held_ = std::move(file_cells_);
  file_cells_.reset();
  return true;
}

bool Encoder::HeldFileShown() const {
  if (!held_) return true;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (held_->FileOnly(*wanted_, r, c) &&
          !(shown_->At(r, c) == wanted_->At(r, c))) {
        return false;
      }
    }
  }
  return true;
}

void Encoder::ReleaseFile() { held_.reset(); }

void Encoder::TakeOutFile() {
  if (!held_) return;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (held_->FileOnly(*wanted_, r, c)) wanted_->SetCell(r, c, shown_->At(r, c));
    }
  }
  held_.reset();
  dirty_ = true;
}

void Encoder::EndFile() {
  const FileWay way = file_way_;
  file_way_ = FileWay::kNone;
  file_cells_.reset();
  if (way == FileWay::kNone || kind_ == TermKind::kPlain) return;
  if (way == FileWay::kFrame && file_left_ == 0) {
    cursor_ = file_end_cursor_;
    attr_ = file_end_attr_;
    cells_trusted_ = true;
    dirty_ = true;  // the cursor goes where the file left it at the flush
    return;
  }
  // What the model read says where the terminal stands: a file of art
  // made for the model's terminal, or the difference cut short.
  const std::uint8_t doubt = shown_->doubt();
  attr_ = (doubt & kDoubtAttr) || shown_->reversed() ? kUnknownAttr
                                                      : shown_->attr();
  cursor_ = (doubt & kDoubtCursor) || file_lf_uncertain_ ? CursorKnown::kNo
            : shown_->wrapped_at_last_column() ? CursorKnown::kPendingWrap
                                               : CursorKnown::kYes;
  if (way == FileWay::kRaw && shown_->clears() != file_clears_) {
    cells_known_ = true;
    cells_trusted_ = true;
  }
  TakeUpShown();
}

void Encoder::Flush(std::string* out) {
  // Nothing of ours goes into the middle of a control sequence or a file.
  if (kind_ == TermKind::kPlain || shown_->InSequence() ||
      file_way_ != FileWay::kNone) {
    return;
  }
  if (!Framing()) {
    CatchUp(out);
    return;
  }
  if (!dirty_) return;
  std::string bytes;
  const TermSide have{shown_.get(), cursor_, attr_, cells_trusted_, extras_};
  const DiffEnd end = AppendScreenChange(kind_, have, *wanted_, &bytes);
  out->append(bytes);
  shown_->Feed(bytes);
  cursor_ = end.cursor;
  attr_ = end.attr;
  cells_trusted_ = true;
  dirty_ = false;
}

void Encoder::UseEcmaExtras(bool on) {
  extras_ = on && kind_ == TermKind::kAnsi;
}

void Encoder::DistrustCells() {
  cells_trusted_ = false;
  dirty_ = true;
}

void Encoder::CatchUp(std::string* out) {
  if (shown_->InSequence() || file_way_ != FileWay::kNone) return;
  if (Framing()) Flush(out);
  std::string bytes;
  if (cursor_ == CursorKnown::kYes || move_asked_ || Framing()) {
    AppendMove(kind_, shown_->cursor_row(), shown_->cursor_col(), cursor_,
               wanted_->cursor_row(), wanted_->cursor_col(), &bytes, extras_);
    cursor_ = CursorKnown::kYes;
  }
  if (attr_ != kUnknownAttr || attr_asked_ || Framing()) {
    const std::uint8_t attr = wanted_->attr();
    if (wanted_->reversed()) {
      // A file left reverse video on, and what goes next as it stands may
      // count on it: the colours as given, then reverse.
      AppendAttr(kind_, kUnknownAttr, ApplySgrParam(attr, 7), &bytes);
      bytes += "\x1b[7m";
      attr_ = kUnknownAttr;
    } else {
      AppendAttr(kind_, attr_, attr, &bytes);
      attr_ = attr;
    }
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
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    // A BBS that sends LF on as CR LF would put the rest of the text in the
    // first column: the column is set again after an LF that leaves it.
    const int lf_col = b == '\n' && !shown_->InSequence() &&
                               cursor_ == CursorKnown::kYes
                           ? shown_->cursor_col()
                           : 0;
    *out += c;
    shown_->Feed(std::string_view(&c, 1));
    if (lf_col > 0) {
      std::string fix = "\r";
      AppendMove(kind_, shown_->cursor_row(), 0, CursorKnown::kYes,
                 shown_->cursor_row(), lf_col, &fix, extras_);
      out->append(fix);
      shown_->Feed(fix);
      continue;
    }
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
