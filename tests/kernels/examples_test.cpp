// SPDX-License-Identifier: MIT
// Worked values, area geometry, empty areas and levels outside 0..100, for
// both variants of every export.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/kernels/lookup_variant.h"
#include "tests/kernels/reference.h"
#include "tests/support/guarded.h"

namespace kvrn::test {
namespace {

struct Example {
  int level;
  unsigned long color;
  uint32_t pixel;
  uint32_t plain;  // the plain blend; byte 3 as kept in place
  uint32_t mmx;
};

// Pixel bytes 0..3 0x20, 0x80, 0xF0, 0x7F under 0x336699; a blue channel of
// 255 under 1 at level 50; single channels at level 0; the fade frame.
const Example examples[] = {
    {30, 0x336699, 0x7FF08020, 0x7FB36D2D, 0x00B26D2C},
    {50, 0x336699, 0x7FF08020, 0x7FC47329, 0x00C47329},
    {0, 0x336699, 0x7FF08020, 0x7F996633, 0x00996633},
    {100, 0x336699, 0x7FF08020, 0x7FF08020, 0x00F08020},
    {50, 0x010000, 0x000000FF, 0x00000080, 0x0000007F},
    {0, 0x0000FF, 0x12345678, 0x12FF0000, 0x00FF0000},
    {0, 0xFF0000, 0x12345678, 0x120000FF, 0x000000FF},
    {70, 0xFF8000, 0x5AC84010, 0x5A8C5357, 0x008B5358},
};

// Every export of both variants gives the worked value for every example; FeedIn
// keeps the destination's byte 3 (0x33 here) in the plain variant.
TEST(Kernels, WorkedExamples) {
  for (const Example& e : examples) {
    for (const Variant* v : {&plain_variant, &mmx_variant}) {
      SCOPED_TRACE(testing::Message() << v->name << " level " << e.level << " pixel " << std::hex
                                      << e.pixel << " color " << e.color);
      const uint32_t want = v->mmx ? e.mmx : e.plain;
      PXDATA pixel{e.pixel};
      v->fill(&pixel, 1, 1, 1, 1, e.level, e.color);
      EXPECT_EQ(pixel.value, want) << "fill";

      PXDATA masked{e.pixel}, marked{0x00010000};
      v->masked_fill(&masked, &marked, 1, 1, 1, 1, 1, 1, e.level, e.color, 0, 0);
      EXPECT_EQ(masked.value, want) << "masked fill";

      PXDATA run{e.pixel};
      v->feed_out(&run, 1, e.level, e.color);
      EXPECT_EQ(run.value, want) << "feed out";

      PXDATA src{e.pixel}, dest{0x33ABCDEF};
      v->feed_in(&dest, &src, 1, e.level, e.color);
      EXPECT_EQ(dest.value, v->mmx ? want : (want & 0x00FFFFFF) | 0x33000000) << "feed in";
      EXPECT_EQ(src.value, e.pixel) << "feed in source";
    }
  }
}

// The masked fill's two colours: 0x336699 where marked, 0x102030 elsewhere when
// asked for, at level 30. Byte 2 alone decides whether a mask pixel is marked.
TEST(Kernels, MaskedWorkedExample) {
  struct Case {
    uint32_t mask;
    int fill_unmarked;
    uint32_t plain, mmx;
  };
  const Case cases[] = {
      {0x00010000, 0, 0x7FB36D2D, 0x00B26D2C},
      {0x00010000, 1, 0x7FB36D2D, 0x00B26D2C},
      {0xFF00FFFF, 1, 0x7F693C14, 0x00683C14},
      {0xFF00FFFF, -5, 0x7F693C14, 0x00683C14},
      {0xFF00FFFF, 0, 0x7FF08020, 0x7FF08020},
  };
  for (const Case& c : cases) {
    for (const Variant* v : {&plain_variant, &mmx_variant}) {
      SCOPED_TRACE(testing::Message() << v->name << " mask " << std::hex << c.mask << " fill "
                                      << c.fill_unmarked);
      PXDATA pixel{0x7FF08020}, mask{c.mask};
      v->masked_fill(&pixel, &mask, 1, 1, 1, 1, 1, 1, 30, 0x336699, 0x102030, c.fill_unmarked);
      EXPECT_EQ(pixel.value, v->mmx ? c.mmx : c.plain);
      EXPECT_EQ(mask.value, c.mask);
    }
  }
}

class KernelVariant : public testing::TestWithParam<Variant> {};

// Values every pixel of a test buffer starts from: distinct, with byte 3 set.
std::vector<uint32_t> distinct_words(size_t count) {
  std::vector<uint32_t> words(count);
  for (size_t i = 0; i < count; ++i) words[i] = 0xC0000000u + uint32_t(i) * 0x00010305u;
  return words;
}

void load(GuardedPixels& buffer, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) buffer[i].value = words[i];
}

// Rows endRow - height .. endRow - 1, from column 0, and nothing else.
TEST_P(KernelVariant, FillCoversRowsBeforeTheEndRow) {
  const Variant& v = GetParam();
  const std::vector<uint32_t> start = distinct_words(20);  // 5 rows of 4
  GuardedPixels buffer(20);
  load(buffer, start);
  v.fill(buffer.data(), 2, 2, 4, 4, 0, 0x0A0B0C);
  std::vector<uint32_t> want = start;
  for (size_t i : {8, 9, 12, 13}) want[i] = v.expect(start[i], start[i], 0, 0x0A0B0C);
  EXPECT_EQ(buffer.values(), want);
  EXPECT_TRUE(buffer.guards_intact());
}

// Pixel rows 2 and 3 (stride 4) go with mask rows 3 and 4 (stride 3). Only the
// mask pixels that pair with pixels 9 and 12 are marked among the four that
// decide; every mask pixel a wrong pairing could pick instead is marked.
TEST_P(KernelVariant, MaskedFillPairsRowsOfBothStrides) {
  const Variant& v = GetParam();
  const std::vector<uint32_t> start = distinct_words(20);
  GuardedPixels pixels(20), mask(15, 0x00FF0000);
  load(pixels, start);
  mask[9].value = 0xFF00FFFF;   // pairs with pixel 8
  mask[13].value = 0x00000001;  // pairs with pixel 13
  v.masked_fill(pixels.data(), mask.data(), 2, 2, 4, 4, 3, 5, 0, 0x0A0B0C, 0x445566, 0);
  std::vector<uint32_t> want = start;
  for (size_t i : {9, 12}) want[i] = v.expect(start[i], start[i], 0, 0x0A0B0C);
  EXPECT_EQ(pixels.values(), want);
  EXPECT_TRUE(pixels.guards_intact());
  EXPECT_TRUE(mask.guards_intact());
}

TEST_P(KernelVariant, EmptyAreasWriteNothing) {
  const Variant& v = GetParam();
  const std::vector<uint32_t> start = distinct_words(20);
  GuardedPixels pixels(20), other(20), mask(20, 0x00FF0000);
  load(pixels, start);
  load(other, start);
  const int sizes[][2] = {{0, 2}, {2, 0}, {-1, 2}, {2, -3}, {INT_MIN, INT_MIN}};
  for (const auto& [width, height] : sizes) {
    v.fill(pixels.data(), width, height, 4, 4, 0, 0x0A0B0C);
    v.masked_fill(pixels.data(), mask.data(), width, height, 4, 4, 4, 4, 0, 0x0A0B0C, 0x445566, 1);
  }
  for (int count : {0, -1, INT_MIN}) {
    v.feed_out(pixels.data(), count, 0, 0x0A0B0C);
    v.feed_in(pixels.data(), other.data(), count, 0, 0x0A0B0C);
  }
  EXPECT_EQ(pixels.values(), start);
  EXPECT_TRUE(pixels.guards_intact());
}

// Levels below 0 act as 0 and above 100 as 100, so no channel wraps and both
// variants still agree on bytes 0-2 there.
TEST_P(KernelVariant, LevelsOutsideTheRangeAreClamped) {
  const Variant& v = GetParam();
  const std::vector<uint32_t> start = distinct_words(64);
  const unsigned long color = 0xF0E1D2;
  for (const auto& [level, clamped] :
       {std::pair{-1, 0}, {-100, 0}, {INT_MIN, 0}, {101, 100}, {1000, 100}, {INT_MAX, 100}}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    GuardedPixels run(64);
    load(run, start);
    v.feed_out(run.data(), 64, level, color);
    for (size_t i = 0; i < start.size(); ++i) {
      ASSERT_EQ(run[i].value, v.expect(start[i], start[i], clamped, color));
      const uint32_t other = (v.mmx ? plain_variant : mmx_variant).expect(start[i], start[i],
                                                                          clamped, color);
      ASSERT_EQ(run[i].value & 0x00FFFFFF, other & 0x00FFFFFF);
    }
  }
}

// FeedIn on its own source is FeedOut; FeedOut repeated at level 50 halves a
// channel each time.
TEST_P(KernelVariant, FadeStepsInPlaceAndRepeated) {
  const Variant& v = GetParam();
  const std::vector<uint32_t> start = distinct_words(37);
  GuardedPixels in(37), out(37);
  load(in, start);
  load(out, start);
  v.feed_in(in.data(), in.data(), 37, 60, 0x123456);
  v.feed_out(out.data(), 37, 60, 0x123456);
  EXPECT_EQ(in.values(), out.values());

  PXDATA pixel{0x000000C8};
  std::vector<int> seen;
  for (int step = 0; step < 8; ++step) {
    v.feed_out(&pixel, 1, 50, 0);
    seen.push_back(int(pixel.value));
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 50, 25, 12, 6, 3, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(, KernelVariant,
                         testing::Values(plain_variant, mmx_variant, plain_lookup_variant),
                         variant_name);

}  // namespace
}  // namespace kvrn::test
