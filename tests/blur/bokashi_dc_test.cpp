// SPDX-License-Identifier: MIT
// The device-context blur through the platform's transfers, against the
// buffer blur.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/blur/surface_rows.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::test::Surface;

TEST(DeviceContextBlur, GivesTheWorkedExample) {
  Surface surface(3, 3);
  ASSERT_TRUE(surface.valid());
  const uint32_t input[] = {0, 40, 80, 120, 160, 200, 240, 16, 32};
  // Values are rounded down. The first pixel's neighbours add up to 360, and 2500 * 360 / 40000 =
  // 22.5 gives 22. The last has 32 itself and a neighbour sum of 488: (20000 * 32 + 2500 * 488) /
  // 40000 = 46.5 gives 46.
  const uint32_t output[] = {22, 62, 82, 111, 125, 153, 213, 86, 46};
  std::vector<uint32_t> in, expected;
  for (int k = 0; k < 9; ++k) {
    // The same value goes into all three colour bytes, so each channel must give the same result.
    // The 0x7F on top is missing from the expected value because only colours are compared.
    in.push_back(0x7F000000u | input[k] * 0x010101u);
    expected.push_back(output[k] * 0x010101u);
  }
  kvrn::test::fill_rows(surface, in);
  BokashiBitmap2(surface.dc(), 3, 3, 0.5f);
  EXPECT_EQ(kvrn::test::rows_of(surface), expected);
}

TEST(DeviceContextBlur, EqualsTheBufferBlurOnRandomBitmaps) {
  for (uint32_t iteration = 0; iteration < 60; ++iteration) {
    kvrn::test::Random random(kvrn::test::seed_for(iteration));
    SCOPED_TRACE(kvrn::test::draw_trace(random));
    const int width = random.between(1, 40);
    // Heights of 1 to 3 are drawn often because there the first and last lines meet and the
    // read-ahead runs out at once.
    const int height = random.chance(0.4) ? random.between(1, 3) : random.between(4, 20);
    // Exactly 1.0 gives the neighbours no weight, so the colours must come back unchanged; draws
    // below zero exercise the clamp to a centre weight of 0.
    const float selfWeight = random.chance(0.1) ? 1.0f : random.real(-0.1f, 1.0f);
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " +
                 std::to_string(selfWeight));
    Surface surface(width, height);
    ASSERT_TRUE(surface.valid());
    std::vector<uint32_t> values(static_cast<size_t>(width) * height);
    for (uint32_t& v : values) v = random.word();
    kvrn::test::fill_rows(surface, values);
    BokashiBitmap2(surface.dc(), width, height, selfWeight);
    ASSERT_EQ(kvrn::test::rows_of(surface),
              kvrn::test::buffer_blurred(values, width, height, selfWeight));
  }
}

// A declared height one above the bitmap's: the picture's lowest scan line
// lies below the bitmap, fetched as black and written back nowhere, and the
// bitmap's rows are blurred as the picture's lines 1 to 8.
TEST(DeviceContextBlur, DeclaredHeightAboveTheBitmapsBlursItsRowsAsUpperLines) {
  constexpr int kWidth = 5, kRows = 8;
  kvrn::test::Random random(kvrn::test::seed_for(9));
  Surface surface(kWidth, kRows);
  ASSERT_TRUE(surface.valid());
  std::vector<uint32_t> values(kWidth * kRows);
  for (uint32_t& v : values) v = random.word() & kvrn::test::colour_bytes;
  kvrn::test::fill_rows(surface, values);
  std::vector<uint32_t> picture(kWidth, 0);
  picture.insert(picture.end(), values.begin(), values.end());
  const std::vector<uint32_t> blurred =
      kvrn::test::buffer_blurred(picture, kWidth, kRows + 1, 0.3f);
  BokashiBitmap2(surface.dc(), kWidth, kRows + 1, 0.3f);
  EXPECT_EQ(kvrn::test::rows_of(surface), std::vector<uint32_t>(blurred.begin() + kWidth, blurred.end()));
}

}  // namespace
