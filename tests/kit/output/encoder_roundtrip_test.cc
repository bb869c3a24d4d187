#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/output/encoder.h"
#include "kit/screen/screen_model.h"
#include "tests/kit/output/screen_ops.h"
#include "tests/support/screen_asserts.h"

namespace kit {
namespace {

using test_support::ReferenceScreen;

// The first differing cell, or the cursor, described; empty when the two
// screens agree.
template <typename Want>
std::string FirstDifference(const ScreenModel& got, const Want& want) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (got.At(r, c) == want.At(r, c)) continue;
      std::ostringstream os;
      os << "row " << r << " col " << c << ": " << got.At(r, c) << " vs "
         << want.At(r, c) << "\nours: " << test_support::RowText(got, r)
         << "\nwant: " << test_support::RowText(want, r);
      return os.str();
    }
  }
  if (got.cursor_row() != want.cursor_row() ||
      got.cursor_col() != want.cursor_col()) {
    return "cursor " + std::to_string(got.cursor_row()) + "," +
           std::to_string(got.cursor_col()) + " vs " +
           std::to_string(want.cursor_row()) + "," +
           std::to_string(want.cursor_col());
  }
  return "";
}

// Feeding the encoder's bytes to the screen model must give the screen the
// operations describe, whatever the frame left out as already in place; the
// colour the kit goes on with must be theirs too.
TEST(EncoderRoundTripTest, ReachesTheScreenTheOperationsDescribe) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    const bool avatar = kind == TermKind::kAvatar;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
      const auto ops = test_support::RandomOps(seed, 400);
      Encoder encoder(kind);
      ScreenModel model;
      model.SetAvatar(avatar);
      model.Feed(test_support::Encode(&encoder, ops));
      ReferenceScreen ref(avatar);
      ref.Apply(ops);
      EXPECT_EQ(FirstDifference(model, ref), "")
          << (avatar ? "AVATAR" : "ANSI") << " seed " << seed;
      EXPECT_EQ(encoder.state().attr, ref.attr()) << "seed " << seed;
    }
  }
}

// With screen files between the frames: the same screen as the operations
// sent one by one in full, and never more bytes.
TEST(EncoderRoundTripTest, ScreenFilesBetweenFrames) {
  for (TermKind kind : {TermKind::kAnsi, TermKind::kAvatar}) {
    const bool avatar = kind == TermKind::kAvatar;
    for (std::uint32_t seed = 200; seed < 260; ++seed) {
      const auto ops = test_support::RandomOps(seed, 300, /*art=*/true);
      Encoder encoder(kind);
      const std::string bytes = test_support::Encode(&encoder, ops);
      ScreenModel got;
      got.SetAvatar(avatar);
      got.Feed(bytes);
      const std::string naive = test_support::NaiveStream(ops, avatar);
      ScreenModel want;
      want.SetAvatar(avatar);
      want.Feed(naive);
      EXPECT_EQ(FirstDifference(got, want), "")
          << (avatar ? "AVATAR" : "ANSI") << " seed " << seed;
      EXPECT_LE(bytes.size(), naive.size()) << "seed " << seed;
    }
  }
}

// What a BBS that sends every LF on as CR LF makes of the bytes.
std::string LfToCrLf(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Frames, text that scrolls and screen files between them reach the same
// screen when every LF arrives as CR LF.
TEST(EncoderRoundTripTest, SameScreenWhenLineFeedsBecomeCrLf) {
  for (std::uint32_t seed = 600; seed < 700; ++seed) {
    std::vector<test_support::ScreenOp> ops = {test_support::Clear()};
    const auto random = test_support::RandomOps(seed, 300, /*art=*/true);
    ops.insert(ops.end(), random.begin(), random.end());
    Encoder encoder(TermKind::kAnsi);
    encoder.UseEcmaExtras(seed >= 680);
    const std::string bytes = test_support::Encode(&encoder, ops);
    ScreenModel plain;
    plain.Feed(bytes);
    ScreenModel converted;
    converted.Feed(LfToCrLf(bytes));
    EXPECT_EQ(FirstDifference(converted, plain), "") << "seed " << seed;
  }
}

}  // namespace
}  // namespace kit
