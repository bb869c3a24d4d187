// The door's screen files, decoded by our screen model and by libvterm: each
// file draws only where it may, keeps out of the places the program paints,
// never relies on how a terminal wraps at column 80, and sends no line feed
// that could trip the kit's page pause.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kit/screen/screen_model.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/vterm_screen.h"

namespace {

using test_support::RowText;
using test_support::TextAt;

// Bright white on red: a colour no screen file uses for a blank.
constexpr kit::Cell kSentinel{' ', 0x4F};
constexpr std::uint8_t kNameBarAttr = 14 + 16 * 5;  // yellow on magenta

std::string ReadAsset(const std::string& name) {
  std::ifstream in(std::string(ZBX_SOURCE_DIR) + "/assets/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every cell set to the sentinel, so every cell a file writes shows.
std::string SentinelFill() { return "\x1b[0;1;37;41m\x1b[2J"; }

bool InNameBar(int row, int col) { return row == 0 && col >= 26 && col <= 50; }
bool InLineBars(int row, int col) {
  return row >= 1 && row <= 16 && col >= 22 && col <= 69;
}
std::uint8_t LineBarAttr(int row) {  // 0-based row; screen row = row + 1
  return (row + 1) % 2 == 0 ? 15 + 16 * 3 : 15 + 16 * 7;
}

struct ArtCase {
  const char* file;
  bool full_screen;     // clears and draws a whole screen
  int first_row;        // rows (0-based) the file may draw in
  int last_row;
};

void PrintTo(const ArtCase& art, std::ostream* os) { *os << art.file; }

class ScreenArtTest : public testing::TestWithParam<ArtCase> {};

TEST_P(ScreenArtTest, StaysInItsPlaceWithoutLineFeeds) {
  const ArtCase& art = GetParam();
  const std::string bytes = ReadAsset(art.file);
  ASSERT_FALSE(bytes.empty()) << art.file << " is missing";
  EXPECT_EQ(bytes.find('\n'), std::string::npos) << "line feed in " << art.file;
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos) << "EOF mark in " << art.file;

  kit::ScreenModel model;
  model.Feed(SentinelFill());
  model.Feed(bytes);
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      const kit::Cell cell = model.At(row, col);
      const bool written = cell != kSentinel;
      const bool allowed = row >= art.first_row && row <= art.last_row &&
                           col < kit::kScreenCols - 1;
      if (art.full_screen) {
        EXPECT_TRUE(written) << art.file << " left a cell uncleared at "
                             << row << "," << col;
        if (!allowed) {
          EXPECT_EQ(cell, (kit::Cell{' ', 0x07}))
              << art.file << " draws at " << row << "," << col;
        }
      } else if (written) {
        EXPECT_TRUE(allowed) << art.file << " draws at " << row << "," << col;
      }
    }
  }
}

TEST_P(ScreenArtTest, LibvtermShowsTheSameScreen) {
  const ArtCase& art = GetParam();
  const std::string bytes = ReadAsset(art.file);
  kit::ScreenModel ours;
  test_support::VtermScreen theirs;
  // The files a door sends on top of the profile screen are checked on it.
  const std::string base = art.full_screen ? "" : ReadAsset("profile.ans");
  ours.Feed(base + bytes);
  theirs.Feed(base + bytes);
  std::string diff;
  EXPECT_TRUE(test_support::SameScreen(ours, theirs, &diff))
      << art.file << diff;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScreenArtTest,
    testing::Values(ArtCase{"propen.ans", true, 0, 23},
                    ArtCase{"profile.ans", true, 0, 23},
                    ArtCase{"prhelp.ans", true, 0, 23},
                    ArtCase{"pr.ans", false, 0, 16},
                    ArtCase{"prline.ans", false, 17, 17},
                    ArtCase{"prline2.ans", false, 17, 17}),
    [](const testing::TestParamInfo<ArtCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

// The program paints the name bar and line bars over profile.ans; the file
// leaves them blank in their colours and keeps the marker column free.
TEST(ProfileArtTest, LeavesTheBarsAndMarkerColumnToTheProgram) {
  kit::ScreenModel model;
  model.Feed(ReadAsset("profile.ans"));
  for (int col = 26; col <= 50; ++col) {
    EXPECT_EQ(model.At(0, col), (kit::Cell{' ', kNameBarAttr})) << col;
  }
  for (int row = 1; row <= 16; ++row) {
    EXPECT_EQ(model.At(row, 21).ch, ' ') << "marker column, row " << row;
    for (int col = 22; col <= 69; ++col) {
      EXPECT_EQ(model.At(row, col), (kit::Cell{' ', LineBarAttr(row)}))
          << row << "," << col;
    }
  }
  // A name longer than the bar runs on to column 56; the art keeps clear.
  EXPECT_EQ(TextAt(model, 0, 51, 6), "      ");
  const std::string help = RowText(model, 19) + RowText(model, 20);
  for (const char* key : {"arrows", "?", "C ", "Q "}) {
    EXPECT_NE(help.find(key), std::string::npos) << key << " not in " << help;
  }
}

// Standing in for the sample, pr.ans must hide every byte of the profile
// shown before it.
TEST(ProfileArtTest, RegistryCardCoversEveryBar) {
  kit::ScreenModel model;
  model.Feed(SentinelFill());
  model.Feed(ReadAsset("pr.ans"));
  for (int row = 0; row <= 16; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      if (InNameBar(row, col) || InLineBars(row, col)) {
        EXPECT_NE(model.At(row, col), kSentinel) << row << "," << col;
      } else {
        EXPECT_EQ(model.At(row, col), kSentinel) << row << "," << col;
      }
    }
  }
}

TEST(ProfileArtTest, TitleScreenNamesTheDoor) {
  kit::ScreenModel model;
  model.Feed(ReadAsset("propen.ans"));
  std::string all;
  for (int row = 0; row < kit::kScreenRows; ++row) all += RowText(model, row);
  EXPECT_NE(all.find("Zembrayl 32 bit IGM - Profile"), std::string::npos)
      << test_support::DumpScreen(model);
}

}  // namespace
