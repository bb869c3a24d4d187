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
// operations describe, whatever the encoder left out as already in place or
// held back until later. Returns the number of bytes sent.
std::size_t CheckRoundTrip(TermKind kind, Deferral deferral,
                           std::uint32_t seed) {
  const bool avatar = kind == TermKind::kAvatar;
  const auto ops = zbx_test::RandomOps(seed, 400);
  Encoder encoder(kind, deferral);
  std::string start;
  encoder.SetAttr(0x07, &start);  // the model starts grey on black
  ScreenModel model;
  model.SetAvatar(avatar);
  model.Feed(start);
  const std::string bytes = zbx_test::Encode(&encoder, ops);
  model.Feed(bytes);
  ReferenceScreen ref(avatar);
  ref.Apply(ops);
  // The first difference only: one seed gone wrong is enough to read.
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (model.At(r, c) == ref.At(r, c)) continue;
      ADD_FAILURE() << "seed " << seed << " deferral "
                    << static_cast<int>(deferral) << " row " << r << " col "
                    << c << ": " << model.At(r, c) << " vs " << ref.At(r, c)
                    << "\nours: " << zbx_test::RowText(model, r)
                    << "\nwant: " << zbx_test::RowText(ref, r);
      return start.size() + bytes.size();
    }
  }
  EXPECT_EQ(model.cursor_row(), ref.cursor_row()) << "seed " << seed;
  EXPECT_EQ(model.cursor_col(), ref.cursor_col()) << "seed " << seed;
  EXPECT_EQ(model.attr(), ref.attr()) << "seed " << seed;
  return start.size() + bytes.size();
}

// Holding back never costs the caller more than sending at once.
TEST(EncoderRoundTripTest, AnsiReachesTheSameScreen) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    EXPECT_LE(CheckRoundTrip(TermKind::kAnsi, Deferral::kDeferred, seed),
              CheckRoundTrip(TermKind::kAnsi, Deferral::kAtOnce, seed))
        << "seed " << seed;
  }
}

TEST(EncoderRoundTripTest, AvatarReachesTheSameScreen) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    EXPECT_LE(CheckRoundTrip(TermKind::kAvatar, Deferral::kDeferred, seed),
              CheckRoundTrip(TermKind::kAvatar, Deferral::kAtOnce, seed))
        << "seed " << seed;
  }
}

}  // namespace
}  // namespace kit
