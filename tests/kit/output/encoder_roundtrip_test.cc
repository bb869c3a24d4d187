#include <gtest/gtest.h>

#include <string>

#include "kit/output/encoder.h"
#include "kit/screen/screen_model.h"
#include "tests/kit/output/screen_ops.h"
#include "tests/support/screen_asserts.h"

namespace kit {
namespace {

using zbx_test::ReferenceScreen;

// Feeding the encoder's bytes to the screen model must give the screen the
// operations describe, whatever the encoder left out as already in place.
void CheckRoundTrip(TermKind kind, std::uint32_t seed) {
  const bool avatar = kind == TermKind::kAvatar;
  const auto ops = zbx_test::RandomOps(seed, 400);
  Encoder encoder(kind);
  std::string start;
  encoder.SetAttr(0x07, &start);  // the model starts grey on black
  ScreenModel model;
  model.SetAvatar(avatar);
  model.Feed(start);
  model.Feed(zbx_test::Encode(&encoder, ops));
  ReferenceScreen ref(avatar);
  ref.Apply(ops);
  for (int r = 0; r < kScreenRows; ++r) {
    ASSERT_EQ(zbx_test::RowText(model, r), zbx_test::RowText(ref, r))
        << "seed " << seed << " row " << r;
    for (int c = 0; c < kScreenCols; ++c) {
      ASSERT_EQ(model.At(r, c), ref.At(r, c))
          << "seed " << seed << " row " << r << " col " << c;
    }
  }
  EXPECT_EQ(model.cursor_row(), ref.cursor_row()) << "seed " << seed;
  EXPECT_EQ(model.cursor_col(), ref.cursor_col()) << "seed " << seed;
  EXPECT_EQ(model.attr(), ref.attr()) << "seed " << seed;
}

TEST(EncoderRoundTripTest, AnsiReachesTheSameScreen) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    CheckRoundTrip(TermKind::kAnsi, seed);
  }
}

TEST(EncoderRoundTripTest, AvatarReachesTheSameScreen) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    CheckRoundTrip(TermKind::kAvatar, seed);
  }
}

}  // namespace
}  // namespace kit
