// SPDX-License-Identifier: MIT
// The cross-and-corner kernel on plain pixel arrays: profiles, weights,
// worked examples, the corner rules, and the fast renderer against the
// step-by-step statement on random sizes and pictures.
#include "KVRNimage/stretch/cross_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVRNimage/stretch/cross_render.h"
#include "tests/stretch/scalar_statement.h"
#include "tests/support/random.h"

namespace {

using kvrn::stretch::AxisProfile;
using kvrn::stretch::CrossRenderer;
using kvrn::stretch::SourceRows;

// The words go in whole, top byte included, so a test can feed pixels whose reserved byte is not
// zero.
std::vector<PXDATA> as_pixels(const std::vector<uint32_t>& values) {
  std::vector<PXDATA> out(values.size());
  for (size_t i = 0; i < values.size(); ++i) out[i].value = values[i];
  return out;
}

// The library's renderer over the whole source at once, or row by row over
// rows addressed from a later first row, as the band addresses them.
std::vector<uint32_t> render(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh,
                             bool by_rows) {
  const std::vector<PXDATA> pixels = as_pixels(src);
  // The fill makes an unwritten pixel visible: its top byte is 0xDE, while rendered pixels must
  // have a zero there.
  std::vector<PXDATA> dest(static_cast<size_t>(dw) * dh, PXDATA{0xDEADBEEFu});
  // Source over destination, so values below 1 enlarge: 2 columns drawn to 4 give 0.5.
  const float scaleX = static_cast<float>(sw) / static_cast<float>(dw);
  const float scaleY = static_cast<float>(sh) / static_cast<float>(dh);
  auto renderer = std::make_unique<CrossRenderer>(sw, sh, dw, scaleX, scaleY);
  if (!by_rows) {
    renderer->draw(SourceRows{pixels.data(), 0, sw}, dh, dest.data());
  } else {
    for (int y = 0; y < dh; ++y) {
      const int ry = kvrn::stretch::axis_sample(y, scaleY, sh).index;
      // The distant tap can lie two rows above the sampled one, so the window starts there, cut
      // off at row 0: ry 5 gives first 3, ry 1 gives first 0.
      const int first = std::max(0, ry - 2);
      // The pointer and the row number beside it must move together. The pointer addresses row
      // `first`, while the kernel still counts rows from the top of the source; changing one alone
      // would shift the picture vertically.
      renderer->draw_row(SourceRows{pixels.data() + static_cast<size_t>(first) * sw, first, sw}, y,
                         dest.data() + static_cast<size_t>(y) * dw);
    }
  }
  std::vector<uint32_t> out(dest.size());
  for (size_t i = 0; i < dest.size(); ++i) out[i] = dest[i].value;
  return out;
}

void expect_profile(float s, AxisProfile expected) {
  const AxisProfile p = kvrn::stretch::make_axis_profile(s);
  SCOPED_TRACE("factor " + std::to_string(s));
  EXPECT_FLOAT_EQ(p.w, expected.w);
  EXPECT_FLOAT_EQ(p.k, expected.k);
  EXPECT_FLOAT_EQ(p.d, expected.d);
  EXPECT_FLOAT_EQ(p.c, expected.c);
}

TEST(AxisProfile, EnlargingAndReducingAxes) {
  expect_profile(0.5f, {3, 1.5f, 0, 0});
  expect_profile(1.0f, {3, 1.5f, 0, 0});
  expect_profile(1.5f, {1.3333334f, 0.3333334f, 0.6666666f, 0.8333333f});
  expect_profile(2.0f, {1, 0, 1, 1});
  expect_profile(4.0f, {0.5f, -0.5f, 1.5f, 1.25f});  // the slope turns negative past 2
}

// Weights are not normalised: the enlarging row for f 0 adds up to 1.125, the one for 0.5 to 0.75.
// Rows for f 0.25 and 0.75 mirror each other, with minus and plus swapped and the near side
// reversed. At exactly 0.5 the near side is already +1, though the distant weight is 0 there.
TEST(AxisWeights, WorkedTablesForFactorOneAndAHalfAndForEnlargement) {
  struct Row {
    float factor, f, minus, centre, plus, distant;
    int near_side;  // the distant tap lies two steps that way
  };
  const Row rows[] = {
      {1.5f, 0.0f, 0.5f, 0.25f, 0, 0, -1},
      {1.5f, 0.25f, 0.3125f, 0.2916667f, 0.1041667f, 0.1041667f, -1},
      {1.5f, 0.5f, 0, 0.3333333f, 0.3333333f, 0, +1},
      {1.5f, 0.75f, 0.1041667f, 0.2916667f, 0.3125f, 0.1041667f, +1},
      {0.5f, 0.0f, 0.75f, 0.375f, 0, 0, -1},
      {0.5f, 0.25f, 0.28125f, 0.5625f, 0, 0, -1},
      {0.5f, 0.5f, 0, 0.75f, 0, 0, +1},
      {0.5f, 0.75f, 0, 0.5625f, 0.28125f, 0, +1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("factor " + std::to_string(r.factor) + ", f " + std::to_string(r.f));
    const auto w = kvrn::stretch::axis_weights(kvrn::stretch::make_axis_profile(r.factor), r.f);
    EXPECT_NEAR(w.minus, r.minus, 1e-6);
    EXPECT_NEAR(w.centre, r.centre, 1e-6);
    EXPECT_NEAR(w.plus, r.plus, 1e-6);
    EXPECT_NEAR(w.distant, r.distant, 1e-6);
    EXPECT_EQ(w.near_side, r.near_side);
  }
}

// The scalar statement is held to the same literal numbers as the renderer, because the random
// tests take its output as the truth. The column example also fixes the rounding: uniform white
// comes out as 0xFE in its last pixel.
TEST(CrossKernel, WorkedExamples) {
  struct Example {
    const char* name;
    int sw, sh;
    std::vector<uint32_t> src;
    int dw, dh;
    std::vector<uint32_t> expected;
  };
  const Example examples[] = {
      {"one row enlarged", 2, 1, {0, 255}, 4, 1, {0, 45, 210, 255}},
      {"exact 2:1 reduction",
       4,
       4,
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160},
       2,
       2,
       {38, 58, 118, 138}},
      {"uniform white pixel to a column",
       1,
       1,
       {0xFFFFFFFFu},
       1,
       5,
       {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FEFEFEu}},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(kvrn::test::scalar_stretch(e.src, e.sw, e.sh, e.dw, e.dh), e.expected);
    EXPECT_EQ(render(e.src, e.sw, e.sh, e.dw, e.dh, false), e.expected);
    EXPECT_EQ(render(e.src, e.sw, e.sh, e.dw, e.dh, true), e.expected);
  }
}

// A 3 x 3 source, black but for one pixel of blue 255, sampled at one cell
// with both axes enlarged, where only the near taps weigh. Each row shows
// where one corner rule takes its pixel from: the hot pixel is reached by
// that corner alone (11), or by a straight tap alone (40) or by both (52).
TEST(CrossKernel, CornerTapsFollowTheirOwnRules) {
  struct Case {
    const char* rule;
    int rx, ry;
    float fx, fy;
    int hot_column, hot_row;
    uint32_t expected;
  };
  // At these fractions the near tap weighs 0.28125 and the centre 0.5625 on each axis. The
  // expected values agree with a corner weight of 0.28125 * 0.28125 = 0.0791 and a total of 2 *
  // 0.5625 + 2 * 0.28125 + 0.0791 = 1.7666. Of 255, the corner then gives 11.4, a straight tap
  // 40.6 and both 52.01, with the fraction dropped. In the fourth case a corner taken from the
  // pixel above would therefore show 52 instead of 40.
  const Case cases[] = {
      {"lower right on the last row is the left neighbour", 1, 2, 0.75f, 0.75f, 0, 2, 11},
      {"lower right at the right edge is the left neighbour", 2, 1, 0.75f, 0.75f, 1, 1, 11},
      {"upper right at the right edge is the left neighbour", 2, 1, 0.75f, 0.25f, 1, 1, 11},
      {"upper left at the first column is the centre, not the pixel above", 0, 1, 0.25f, 0.25f, 0,
       0, 40},
      {"lower left at the first column is the centre, not the pixel below", 0, 1, 0.25f, 0.75f, 0,
       2, 40},
      {"upper left on row 0 is the left neighbour", 1, 0, 0.25f, 0.25f, 0, 0, 52},
  };
  const AxisProfile enlarging = kvrn::stretch::make_axis_profile(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::vector<PXDATA> src(9, PXDATA{0});
    src[c.hot_row * 3 + c.hot_column].value = 255;
    const PXDATA out = kvrn::stretch::sample_cross_kernel(
        SourceRows{src.data(), 0, 3}, 3, 3, enlarging, enlarging, c.rx, c.fx, c.ry, c.fy);
    EXPECT_EQ(out.value, c.expected);
  }
}

// All four pixels share one colour and differ only in the top byte. The first check finds that
// byte in the output; the second finds any influence it had on the colour channels.
TEST(CrossKernel, ReservedByteNeverEntersAndIsZero) {
  std::vector<uint32_t> src = {0xFF102030u, 0x00102030u, 0x7F102030u, 0x80102030u};
  for (uint32_t v : render(src, 2, 2, 5, 3, false)) EXPECT_EQ(v >> 24, 0u);
  std::vector<uint32_t> cleared = src;
  for (uint32_t& v : cleared) v &= 0x00FFFFFFu;
  EXPECT_EQ(render(src, 2, 2, 5, 3, false), render(cleared, 2, 2, 5, 3, false));
}

std::vector<uint32_t> random_picture(kvrn::test::Random& random, int w, int h) {
  std::vector<uint32_t> src(static_cast<size_t>(w) * h);
  // Some pictures of few levels, so that equal neighbours and extremes occur.
  const bool coarse = random.chance(0.3);
  // Coarse pixels are black or white with the lowest bit of the top byte and of the second-lowest
  // byte flipped at random, such as 0xFFFFFEFF, so values one step from either extreme occur too.
  for (uint32_t& v : src)
    v = coarse ? (random.chance(0.5) ? 0xFFFFFFFFu : 0u) ^ (random.word() & 0x01000100u)
               : random.word();
  return src;
}

TEST(CrossKernel, FastRendererMatchesTheScalarStatementOnRandomInput) {
  for (uint32_t iteration = 0; iteration < 400; ++iteration) {
    // A new generator each round keeps its draws independent of how many numbers earlier rounds
    // used.
    kvrn::test::Random random(kvrn::test::seed_for(iteration));
    SCOPED_TRACE(kvrn::test::draw_trace(random));
    // Sizes up to 4 get extra draws because there the taps often run off the edges, even both at
    // once.
    const int sw = random.chance(0.2) ? random.between(1, 4) : random.between(1, 40);
    const int sh = random.chance(0.2) ? random.between(1, 4) : random.between(1, 40);
    // One half scales with the source and favours enlarging; the other ignores it, so 40 columns
    // may shrink to a few.
    const int dw = random.chance(0.5) ? random.between(1, 4 * sw + 8) : random.between(1, 60);
    const int dh = random.chance(0.5) ? random.between(1, 4 * sh + 8) : random.between(1, 60);
    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh) + " -> " + std::to_string(dw) + "x" +
                 std::to_string(dh));
    const std::vector<uint32_t> src = random_picture(random, sw, sh);
    const std::vector<uint32_t> expected = kvrn::test::scalar_stretch(src, sw, sh, dw, dh);
    // ASSERT ends the test at the first mismatch, so one fault does not print hundreds of
    // pictures.
    ASSERT_EQ(render(src, sw, sh, dw, dh, false), expected);
    ASSERT_EQ(render(src, sw, sh, dw, dh, true), expected);
  }
}

TEST(CrossKernel, RowsWiderThanOneChunkOfColumnTables) {
  const int chunk = kvrn::stretch::column_chunk;
  struct Size {
    int sw, sh, dw, dh;
  };
  // Both widths spill into a second chunk, by 37 columns when enlarging almost threefold and by a
  // single column when reducing almost threefold. A table restarted at the wrong column would show
  // there.
  const Size sizes[] = {{chunk / 3 + 5, 3, chunk + 37, 4}, {3 * chunk, 4, chunk + 1, 3}};
  for (const Size& s : sizes) {
    kvrn::test::Random random(kvrn::test::seed_for(s.dw));
    SCOPED_TRACE(std::to_string(s.sw) + " -> " + std::to_string(s.dw));
    const std::vector<uint32_t> src = random_picture(random, s.sw, s.sh);
    const std::vector<uint32_t> expected = kvrn::test::scalar_stretch(src, s.sw, s.sh, s.dw, s.dh);
    EXPECT_EQ(render(src, s.sw, s.sh, s.dw, s.dh, false), expected);
    EXPECT_EQ(render(src, s.sw, s.sh, s.dw, s.dh, true), expected);
  }
}

}  // namespace
