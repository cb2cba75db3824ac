// SPDX-License-Identifier: MIT
// Every export against the rules of reference.h on random areas: sizes that
// are and are not multiples of any vector width, strides with padding, bands
// anywhere in the buffer, levels 0..100, colours with bits above 23 set.
// Whole buffers are compared, so a write outside the area (padding, other
// rows, the guard pixels around the buffer) fails as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "KVRNimage/kernels/rows_scalar.h"
#include "KVRNimage/simd/path.h"
#include "KVRNimage/simd/tuning.h"
#include "tests/kernels/lookup_variant.h"
#include "tests/kernels/reference.h"
#include "tests/support/guarded.h"
#include "tests/support/random.h"

namespace kvrn::test {
namespace {

constexpr int iterations = 400;

unsigned long random_colour(Random& random) {
  unsigned long color = random.word();
  if constexpr (sizeof(unsigned long) > 4) color |= (unsigned long)random.word() << 31 << 1;
  return color;
}

int random_width(Random& random) {
  if (random.chance(0.05)) return random.between(-3, 0);
  // Rows this long take the AVX-512 walk that starts on a 64-byte boundary.
  constexpr int aligned = int(simd::aligned_walk_pixels);
  if (random.chance(0.1)) return random.between(aligned, aligned + 76);
  return random.chance(0.2) ? random.between(64, 300) : random.between(1, 40);
}

void fill_random(GuardedPixels& buffer, Random& random) {
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i].value = random.word();
}

// A mask word, marked or not, with random bytes around byte 2.
uint32_t mask_word(Random& random, bool marked) {
  uint32_t word = random.word() & 0xFF00FFFFu;
  return marked ? word | uint32_t(random.between(1, 255)) << 16 : word;
}

struct Band {
  int width, height, stride, end_row, rows;
};

Band random_band(Random& random, int width) {
  Band band{};
  band.width = width;
  band.stride = std::max(width, 1) + (random.chance(0.5) ? random.between(1, 9) : 0);
  band.end_row = random.between(0, 9);
  band.height = random.chance(0.05) ? random.between(-2, 0) : random.between(0, band.end_row);
  band.rows = band.end_row + random.between(0, 3);
  return band;
}

bool band_is_empty(const Band& band) { return band.width <= 0 || band.height <= 0; }

size_t element(const Band& band, int j, int i) {
  return size_t(band.end_row - band.height + j) * band.stride + i;
}

class RandomAreas : public testing::TestWithParam<Variant> {};

TEST_P(RandomAreas, FillMatchesTheRule) {
  const Variant& v = GetParam();
  for (int n = 0; n < iterations; ++n) {
    Random random(seed_for(n));
    SCOPED_TRACE(draw_trace(random));
    const Band band = random_band(random, random_width(random));
    const int level = random.between(0, 100);
    const unsigned long color = random_colour(random);
    GuardedPixels pixels(size_t(band.rows) * band.stride);
    fill_random(pixels, random);
    std::vector<uint32_t> want = pixels.values();
    for (int j = 0; j < band.height && !band_is_empty(band); ++j)
      for (int i = 0; i < band.width; ++i) {
        uint32_t& word = want[element(band, j, i)];
        word = v.expect(word, word, level, color);
      }
    v.fill(pixels.data(), band.width, band.height, band.stride, band.end_row, level, color);
    ASSERT_EQ(pixels.values(), want);
    ASSERT_TRUE(pixels.guards_intact());
  }
}

TEST_P(RandomAreas, MaskedFillMatchesTheRule) {
  const Variant& v = GetParam();
  for (int n = 0; n < iterations; ++n) {
    Random random(seed_for(n));
    SCOPED_TRACE(draw_trace(random));
    const int width = random_width(random);
    const Band band = random_band(random, width);
    Band mask_band = random_band(random, width);
    mask_band.height = band.height;
    mask_band.end_row = std::max(mask_band.end_row, band.height);
    mask_band.rows = std::max(mask_band.rows, mask_band.end_row);
    const int level = random.between(0, 100);
    const unsigned long marked = random_colour(random), unmarked = random_colour(random);
    const int fill_unmarked = random.chance(0.5) ? 0 : random.between(INT_MIN, INT_MAX) | 1;
    // Share of marked pixels: none, all, or anything between, so that vector
    // steps meet uniform and mixed groups.
    const double share = std::vector<double>{0.0, 1.0, 0.5, 0.9, 0.1}[random.between(0, 4)];

    GuardedPixels pixels(size_t(band.rows) * band.stride);
    GuardedPixels mask(size_t(mask_band.rows) * mask_band.stride);
    fill_random(pixels, random);
    for (size_t i = 0; i < mask.size(); ++i) mask[i].value = mask_word(random, random.chance(share));
    const std::vector<uint32_t> mask_before = mask.values();
    std::vector<uint32_t> want = pixels.values();
    for (int j = 0; j < band.height && !band_is_empty(band); ++j)
      for (int i = 0; i < band.width; ++i) {
        uint32_t& word = want[element(band, j, i)];
        const bool is_marked = (mask_before[element(mask_band, j, i)] & 0x00FF0000) != 0;
        if (is_marked) word = v.expect(word, word, level, marked);
        else if (fill_unmarked) word = v.expect(word, word, level, unmarked);
      }
    v.masked_fill(pixels.data(), mask.data(), band.width, band.height, band.stride, band.end_row,
                  mask_band.stride, mask_band.end_row, level, marked, unmarked, fill_unmarked);
    ASSERT_EQ(pixels.values(), want);
    ASSERT_EQ(mask.values(), mask_before);
    ASSERT_TRUE(pixels.guards_intact());
    ASSERT_TRUE(mask.guards_intact());
  }
}

TEST_P(RandomAreas, FadeStepsMatchTheRule) {
  const Variant& v = GetParam();
  for (int n = 0; n < iterations; ++n) {
    Random random(seed_for(n));
    SCOPED_TRACE(draw_trace(random));
    const int count = random_width(random);
    const size_t size = size_t(std::max(count, 0)) + 3;  // three pixels past the run
    const int level = random.between(0, 100);
    const unsigned long color = random_colour(random);
    GuardedPixels src(size), dest(size);
    fill_random(src, random);
    fill_random(dest, random);
    const std::vector<uint32_t> src_before = src.values();
    std::vector<uint32_t> want_in = dest.values(), want_out = src_before;
    for (int i = 0; i < count; ++i) {
      want_in[i] = v.expect(src_before[i], want_in[i], level, color);
      want_out[i] = v.expect(src_before[i], src_before[i], level, color);
    }
    v.feed_in(dest.data(), src.data(), count, level, color);
    ASSERT_EQ(dest.values(), want_in);
    ASSERT_EQ(src.values(), src_before);
    v.feed_out(src.data(), count, level, color);
    ASSERT_EQ(src.values(), want_out);
    ASSERT_TRUE(src.guards_intact());
    ASSERT_TRUE(dest.guards_intact());
  }
}

// Runs that overlap follow the rule's order, pixel 0 first: a destination
// ahead of the source reads pixels the call has already written.
TEST_P(RandomAreas, OverlappingFadeRunsFollowTheOrderOfTheRule) {
  const Variant& v = GetParam();
  Random random(seed_for(0));
  SCOPED_TRACE(draw_trace(random));
  for (int shift = -9; shift <= 9; ++shift) {
    SCOPED_TRACE(testing::Message() << "shift " << shift);
    // A short run, and one long enough for the walk that starts on a boundary.
    for (const int count : {45, int(simd::aligned_walk_pixels) + 45}) {
      GuardedPixels buffer(size_t(count) + 35);
      fill_random(buffer, random);
      std::vector<uint32_t> want = buffer.values();
      const int from = 20;
      for (int i = 0; i < count; ++i)
        want[from + shift + i] = v.expect(want[from + i], want[from + shift + i], 40, 0x123456);
      v.feed_in(buffer.data() + from + shift, buffer.data() + from, count, 40, 0x123456);
      ASSERT_EQ(buffer.values(), want) << "count " << count;
    }
  }
}

// Runs of 16 MB and more into another buffer, which the vector paths may
// write past the caches, from a destination not aligned to any vector.
TEST_P(RandomAreas, LongRunsIntoAnotherBuffer) {
  const Variant& v = GetParam();
  Random random(seed_for(1));
  SCOPED_TRACE(draw_trace(random));
  const int count = (1 << 22) + 13;
  std::vector<PXDATA> src(count), dest(count + 1);
  for (PXDATA& pixel : src) pixel.value = random.word();
  for (PXDATA& pixel : dest) pixel.value = random.word();
  const std::vector<PXDATA> before = dest;
  v.feed_in(dest.data() + 1, src.data(), count, 65, 0xA1B2C3);
  ASSERT_EQ(dest[0].value, before[0].value);
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(dest[i + 1].value, v.expect(src[i].value, before[i + 1].value, 65, 0xA1B2C3)) << i;
}

INSTANTIATE_TEST_SUITE_P(, RandomAreas,
                         testing::Values(plain_variant, mmx_variant, plain_lookup_variant),
                         variant_name);

// The portable rows (the whole implementation on processors without a vector
// path) compute the same rules.
TEST(PortableRows, MatchTheRules) {
  for (int n = 0; n < iterations; ++n) {
    Random random(seed_for(n));
    SCOPED_TRACE(draw_trace(random));
    const size_t count = size_t(random.between(0, 40));
    const int level = random.between(0, 100);
    const unsigned long color = random_colour(random), other = random_colour(random);
    const bool fill_unmarked = random.chance(0.5);
    std::vector<PXDATA> src(count), mask(count);
    for (size_t i = 0; i < count; ++i) {
      src[i].value = random.word();
      mask[i].value = mask_word(random, random.chance(0.5));
    }
    for (const Variant* v : {&plain_variant, &mmx_variant}) {
      std::vector<PXDATA> dest(count, PXDATA{0x5A000000}), masked = src;
      if (v->mmx) {
        kernels::scalar_run(dest.data(), src.data(), count, kernels::mmx_blend(level, color));
        kernels::scalar_masked_row(masked.data(), mask.data(), count,
                                   kernels::mmx_blend(level, color),
                                   kernels::mmx_blend(level, other), fill_unmarked);
      } else {
        kernels::scalar_run(dest.data(), src.data(), count, kernels::plain_blend(level, color));
        kernels::scalar_masked_row(masked.data(), mask.data(), count,
                                   kernels::plain_blend(level, color),
                                   kernels::plain_blend(level, other), fill_unmarked);
      }
      for (size_t i = 0; i < count; ++i) {
        const uint32_t p = src[i].value;
        ASSERT_EQ(dest[i].value, v->expect(p, 0x5A000000, level, color)) << v->name;
        const bool marked = (mask[i].value & 0x00FF0000) != 0;
        const uint32_t want = marked ? v->expect(p, p, level, color)
                              : fill_unmarked ? v->expect(p, p, level, other)
                                              : p;
        ASSERT_EQ(masked[i].value, want) << v->name;
      }
    }
  }
}

}  // namespace
}  // namespace kvrn::test
