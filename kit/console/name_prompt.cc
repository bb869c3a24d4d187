/*
 * Edits a name of limited length and draws the window that shows it on a cell grid. Keys go to
 * NameField::Apply until it returns true, and the text it holds can be passed to DrawPromptWindow
 * at any point to redraw the window and get the cursor column. The two share no state, and each
 * applies the length limit itself, so neither relies on the other having cut the text.
 */
#include "kit/console/name_prompt.h"

#include <algorithm>
#include <array>

namespace kit {
namespace {

constexpr std::array<std::string_view, 4> kExplanation = {
    "This program has been started in local mode,",
    "independently of a BBS system. When operating in this",
    "mode, you may specify what name you should be known to",
    "the program by.",
};
constexpr std::string_view kYourName = "Your name:";
constexpr int kTextCol = 11;
constexpr int kExplanationRow = 8;

// CP437 single-line box.
constexpr std::uint8_t kTopLeft = 218, kTopRight = 191;
constexpr std::uint8_t kBottomLeft = 192, kBottomRight = 217;
constexpr std::uint8_t kHorizontal = 196, kVertical = 179;

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCr = 13, kLf = 10;

void PutText(CellGrid& grid, int row, int col, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && col + i < kScreenCols; ++i) {
    grid[row][col + i] = Cell{static_cast<std::uint8_t>(text[i]), kPromptAttr};
  }
}

}  // namespace

NameField::NameField(std::string_view default_name)
    : text_(default_name.substr(0, kFieldMax)) {}

bool NameField::Apply(const ConsoleKey& key) {
  // Once accepted, the text is frozen: later keys change nothing and still get true.
  if (done_ || key.kind != ConsoleKey::Kind::kChar) return done_;
  const std::uint8_t c = key.code;
  if (c == kCr || c == kLf) {
    done_ = true;
  } else if (c == kBackspace) {
    if (!text_.empty()) text_.pop_back();
    first_key_ = false;
  } else if (c >= 32 && c <= 127) {
    // With the default "Sam", a first J leaves just "J". After a first Backspace, which leaves
    // "Sa", the same J gives "SaJ".
    if (first_key_) text_.clear();
    first_key_ = false;
    if (text_.size() < kFieldMax) text_.push_back(static_cast<char>(c));
  }
  return done_;
}

int DrawPromptWindow(CellGrid& grid, std::string_view title,
                     std::string_view field) {
  for (int r = kPromptTop; r <= kPromptBottom; ++r) {
    for (int c = kPromptLeft; c <= kPromptRight; ++c) {
      std::uint8_t ch = ' ';
      const bool top = r == kPromptTop, bottom = r == kPromptBottom;
      const bool left = c == kPromptLeft, right = c == kPromptRight;
      // Later tests override earlier ones. A corner matches both a row and a column test, so the
      // corners must come last.
      if (top || bottom) ch = kHorizontal;
      if (left || right) ch = kVertical;
      if (top && left) ch = kTopLeft;
      if (top && right) ch = kTopRight;
      if (bottom && left) ch = kBottomLeft;
      if (bottom && right) ch = kBottomRight;
      grid[r][c] = Cell{ch, kPromptAttr};
    }
  }
  // The title with a blank either side, kept between the corners.
  constexpr int kInside = kPromptRight - kPromptLeft - 1;
  std::string framed(1, ' ');
  framed.append(title.substr(0, kInside - 2)).push_back(' ');
  const int width = kPromptRight - kPromptLeft + 1;
  // The window is 61 columns wide, so a 7-character title, 9 with its blanks, starts at column 9 +
  // (61 - 9) / 2 = 35.
  PutText(grid, kPromptTop,
          kPromptLeft + (width - static_cast<int>(framed.size())) / 2, framed);

  for (std::size_t i = 0; i < kExplanation.size(); ++i) {
    PutText(grid, kExplanationRow + static_cast<int>(i), kTextCol,
            kExplanation[i]);
  }
  PutText(grid, kFieldRow, kTextCol, kYourName);
  const std::string_view shown = field.substr(0, kFieldMax);
  // Every cell of the field is written, shaded where the text has ended. A full 35 characters take
  // columns 22 to 56, and the cursor then stands on 57, the one shaded cell left.
  for (int i = 0; i < kFieldCells; ++i) {
    const std::uint8_t ch = i < static_cast<int>(shown.size())
                                ? static_cast<std::uint8_t>(shown[i])
                                : kFieldEmpty;
    grid[kFieldRow][kFieldCol + i] = Cell{ch, kPromptAttr};
  }
  return kFieldCol + static_cast<int>(shown.size());
}

}  // namespace kit
