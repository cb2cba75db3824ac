// SPDX-License-Identifier: MIT
// Every level, pixel byte and colour byte, through the exports themselves:
// 101 levels x 256 colour values, each over a row of 256 pixels whose
// channels all run through 0..255 in different orders (a swapped channel
// shows), in every export.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KVRNimage/kernels/blend_rules.h"
#include "tests/kernels/lookup_variant.h"
#include "tests/kernels/reference.h"

namespace kvrn::test {
namespace {

constexpr int row = 256;

uint32_t row_pixel(int i) {
  return uint32_t(i) | uint32_t(255 - i) << 8 | uint32_t((i * 7 + 3) & 255) << 16 |
         uint32_t(i ^ 0xA5) << 24;
}

unsigned long row_colour(int c) {
  return (unsigned long)c << 16 | (unsigned long)((c * 5 + 85) & 255) << 8 |
         (unsigned long)((c + 170) & 255);
}

std::vector<PXDATA> pixel_row() {
  std::vector<PXDATA> pixels(row);
  for (int i = 0; i < row; ++i) pixels[i].value = row_pixel(i);
  return pixels;
}

class Exhaustive : public testing::TestWithParam<Variant> {};

TEST_P(Exhaustive, EveryExportComputesTheRule) {
  const Variant& v = GetParam();
  const std::vector<PXDATA> source = pixel_row();
  std::vector<PXDATA> marked(row, PXDATA{0x00800000});
  for (int level = 0; level <= 100; ++level) {
    for (int c = 0; c < 256; ++c) {
      const unsigned long color = row_colour(c);
      std::vector<PXDATA> fill = source, masked = source, out = source, src = source;
      std::vector<PXDATA> in(row, PXDATA{0x3C000000});
      v.fill(fill.data(), row, 1, row, 1, level, color);
      v.masked_fill(masked.data(), marked.data(), row, 1, row, 1, row, 1,
                    level, color, 0, 0);
      v.feed_out(out.data(), row, level, color);
      v.feed_in(in.data(), src.data(), row, level, color);
      for (int i = 0; i < row; ++i) {
        const uint32_t p = source[i].value;
        const uint32_t want = v.expect(p, p, level, color);
        if (fill[i].value != want || masked[i].value != want || out[i].value != want ||
            in[i].value != v.expect(p, 0x3C000000, level, color)) {
          FAIL() << v.name << " level " << level << " colour " << std::hex << color << " pixel "
                 << p << ": fill " << fill[i].value << " masked " << masked[i].value << " out "
                 << out[i].value << " in " << in[i].value << " want " << want;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Exhaustive,
                         testing::Values(plain_variant, mmx_variant, plain_lookup_variant),
                         variant_name);

// Equal at levels 0 and 100; in between an MMX channel lies from 3 below to 2
// above the plain one, and both ends of that range occur.
TEST(VariantRelation, MmxStaysNearPlain) {
  std::vector<PXDATA> source = pixel_row();
  int lowest = 0, highest = 0;
  for (int level = 0; level <= 100; ++level) {
    for (int c = 0; c < 256; ++c) {
      std::vector<PXDATA> plain(row), mmx(row);
      FeedInNormal(plain.data(), source.data(), row, level, row_colour(c));
      FeedInMMX(mmx.data(), source.data(), row, level, row_colour(c));
      for (int i = 0; i < row; ++i) {
        for (int k = 0; k < 3; ++k) {
          const int difference = int(mmx[i].bytes[k]) - int(plain[i].bytes[k]);
          if (level == 0 || level == 100) {
            ASSERT_EQ(difference, 0) << "level " << level;
          }
          lowest = std::min(lowest, difference);
          highest = std::max(highest, difference);
        }
      }
    }
  }
  EXPECT_EQ(lowest, -3);
  EXPECT_EQ(highest, 2);
}

// The vector paths' division by 100 is exact for every numerator the plain
// rule can form.
TEST(PlainDivision, MultiplyHighIsExactOverTheWholeRange) {
  for (uint32_t x = 0; x <= kernels::plain_numerator_max; ++x)
    ASSERT_EQ(kernels::divide_by_100(x), x / 100) << x;
  static_assert(kernels::divide_by_100_magic <= 0xFFFF, "must fit a 16-bit lane");
}

}  // namespace
}  // namespace kvrn::test
