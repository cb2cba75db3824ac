// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "KVRNimage/blur/blur_row.h"
#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/simd/path.h"
#if defined(KVRN_SIMD_128)
#include "KVRNimage/blur/lane_division.h"
#endif
#include "tests/blur/blur_reference.h"
#include "tests/support/guarded.h"
#include "tests/support/random.h"

namespace {

using kvrn::test::GuardedPixels;

// NaN is expected to act as a weight of one or more: the cases below give it centre 40000 and
// neighbour 0, while minus infinity clamps to the other end.
constexpr float nan_weight = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A grey pixel: bytes 0-2 equal to `level`, the reserved byte 0x7F.
uint32_t grey(int level) { return 0x7F000000u | static_cast<uint32_t>(level) * 0x010101u; }

// Blurs a copy, so the caller's input stays as the untouched picture to compare with. The result
// holds whole 32-bit words, so a change to the reserved byte shows up too.
std::vector<uint32_t> blurred(const std::vector<uint32_t>& input, int width, int height,
                              float selfWeight) {
  // Sized by the input and not by width x height, so the tests of empty sizes still have real
  // pixels to find unchanged.
  GuardedPixels buffer(input.size());
  for (size_t i = 0; i < input.size(); ++i) buffer[i].value = input[i];
  BokashiBitmap(buffer.data(), width, height, selfWeight);
  EXPECT_TRUE(buffer.guards_intact());
  return buffer.values();
}

// `input` and `output` must each hold width x height levels: the blur is told the dimensions, but
// the buffer is only as long as `input`.
struct GreyCase {
  std::string name;
  int width, height;
  float selfWeight;
  std::vector<int> input, output;  // grey levels, rows in memory order
  // GoogleTest finds this by argument-dependent lookup and prints the name in place of the
  // object's raw bytes.
  friend void PrintTo(const GreyCase& c, std::ostream* os) { *os << c.name; }
};

class GreyExamples : public testing::TestWithParam<GreyCase> {};

TEST_P(GreyExamples, GiveTheWorkedValues) {
  const GreyCase& c = GetParam();
  std::vector<uint32_t> input, expected;
  for (int v : c.input) input.push_back(grey(v));
  for (int v : c.output) expected.push_back(grey(v));
  EXPECT_EQ(blurred(input, c.width, c.height, c.selfWeight), expected);
}

const std::vector<int> square = {0, 40, 80, 120, 160, 200, 240, 16, 32};
// Weights 20000 and 2500. For the middle pixel the eight neighbours sum to 728, so (160 * 20000 +
// 728 * 2500) / 40000 = 125.5, cut to 125. Reading already blurred neighbours from the row above
// and the left would give 127.
const std::vector<int> square_half = {22, 62, 82, 111, 125, 153, 213, 86, 46};
// Weights 0 and 5000, the plain mean of the neighbours: 728 * 5000 / 40000 = 91 in the middle. A
// weight of 0.00001 ends here too, as its product 0.4 is cut to 0.
const std::vector<int> square_mean = {45, 85, 85, 102, 91, 106, 187, 156, 61};

// Each case's name becomes part of its test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Blur, GreyExamples,
    testing::Values(
        // Row 2, column 1 shows the last row's SE = W: SE = E would give 73.
        GreyCase{"square_half", 3, 3, 0.5f, square, square_half},
        GreyCase{"square_zero", 3, 3, 0.0f, square, square_mean},
        GreyCase{"square_negative", 3, 3, -1.0f, square, square_mean},
        GreyCase{"square_minus_infinity", 3, 3, -infinity, square, square_mean},
        GreyCase{"square_product_below_one", 3, 3, 0.00001f, square, square_mean},
        GreyCase{"single_row", 4, 1, 0.5f, {10, 20, 200, 50}, {11, 40, 136, 96}},
        GreyCase{"single_column", 1, 3, 0.5f, {10, 20, 200}, {10, 30, 188}},
        // Centre weight 13114, neighbour weight 3360: 39994 of 40000.
        GreyCase{"uniform_255", 5, 4, 1 / 3.05f, std::vector<int>(20, 255),
                 std::vector<int>(20, 254)},
        GreyCase{"uniform_100", 9, 3, 1 / 3.05f, std::vector<int>(27, 100),
                 std::vector<int>(27, 99)}),
    [](const auto& info) { return info.param.name; });

// Centre weight 39999 and neighbour weight 0: every channel drops by one.
TEST(Blur, AlmostOneLowersEveryNonZeroChannelByOne) {
  std::vector<uint32_t> input, expected;
  for (uint32_t v = 0; v < 256; ++v) {
    // Multiplying by the odd number 7 modulo 256 only reorders the values, so each colour channel
    // meets all 256 levels, in a different order.
    const uint32_t other = 255 - v, third = (v * 7) & 0xFF;
    input.push_back(v << 24 | third << 16 | other << 8 | v);
    // Zero needs its own case because c - 1 would wrap around in unsigned arithmetic. For 255, 255
    // * 39999 / 40000 is cut to 254.
    auto down = [](uint32_t c) { return c == 0 ? 0 : c - 1; };
    expected.push_back(v << 24 | down(third) << 16 | down(other) << 8 | down(v));
  }
  EXPECT_EQ(blurred(input, 32, 8, 0.99999f), expected);
}

TEST(Blur, WeightOneOrMoreAndNaNKeepThePicture) {
  kvrn::test::Random random(kvrn::test::seed_for(1));
  SCOPED_TRACE(kvrn::test::draw_trace(random));
  std::vector<uint32_t> input(13 * 7);
  for (uint32_t& v : input) v = random.word();
  // 60000 * 40000 is beyond the int range, as is infinity.
  for (float w : {1.0f, 1.5f, 60000.0f, 1e30f, infinity, nan_weight}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(blurred(input, 13, 7, w), input);
  }
}

TEST(Blur, EmptySizesLeaveTheBufferAlone) {
  // The pair -2, -2 has a positive product, 4, so a check of width * height alone would let it
  // through.
  for (auto [width, height] : {std::pair{0, 3}, {3, 0}, {-1, 3}, {3, -4}, {-2, -2}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::vector<uint32_t> input(9, 0x12345678u);
    EXPECT_EQ(blurred(input, width, height, 0.5f), input);
  }
}

TEST(BlurWeights, FollowTheFloatProductAndItsClamps) {
  using kvrn::blur::blur_weights;
  using kvrn::blur::Weights;
  // The product with 40000 is cut to the centre weight, and an eighth of the rest, cut again, goes
  // to each neighbour: 1 / 2.55 gives 15686, then 24314 / 8 = 3039.
  const std::pair<float, Weights> cases[] = {
      {0.5f, {20000, 2500}},     {1 / 3.05f, {13114, 3360}}, {0.99999f, {39999, 0}},
      {1 / 2.55f, {15686, 3039}}, {1.0f, {40000, 0}},        {2.0f, {40000, 0}},
      {60000.0f, {40000, 0}},    {infinity, {40000, 0}},     {nan_weight, {40000, 0}},
      {0.0f, {0, 5000}},         {0.00001f, {0, 5000}},      {-0.00001f, {0, 5000}},
      {-0.5f, {0, 5000}},        {-1e30f, {0, 5000}},        {-infinity, {0, 5000}},
  };
  for (const auto& [selfWeight, expected] : cases) {
    SCOPED_TRACE(selfWeight);
    const Weights w = blur_weights(selfWeight);
    EXPECT_EQ(w.centre, expected.centre);
    EXPECT_EQ(w.neighbour, expected.neighbour);
  }
}

#if defined(KVRN_SIMD_128)
// The vector rows' division, over every numerator the rule can produce.
TEST(BlurDivision, IsExactForEveryNumerator) {
  using kvrn::blur::inverse_weight_scale;
  // A white pixel among white neighbours: the centre and eight neighbour weights never sum to more
  // than 40000. At 10200000 this is below 2^24, so a float holds every numerator exactly.
  constexpr int32_t largest = 255 * 40000;
  using kvrn::simd::V128, kvrn::simd::F128;
  const F128 multipliers = kvrn::simd::splatf<F128>(inverse_weight_scale);
  for (int32_t start = 0; start <= largest; start += 4) {
    int32_t numerators[4], quotients[4];
    // `largest` is a multiple of four, so the last pass starts on it, and the clamp fills the
    // other three lanes with it instead of numerators out of range.
    for (int32_t k = 0; k < 4; ++k) numerators[k] = std::min(largest, start + k);
    const V128 lanes = kvrn::simd::load<V128>(numerators);
    kvrn::simd::store(quotients, kvrn::blur::scaled_quotients(lanes, multipliers));
    for (int32_t k = 0; k < 4; ++k) {
      // ASSERT stops at the first wrong quotient, where EXPECT could report millions.
      ASSERT_EQ(quotients[k], numerators[k] / 40000) << numerators[k];
    }
  }
}
#endif

// The export (vector interior, plain edges) against the plain statement of
// the rule, over sizes around the vector width and weights on both sides of
// the split between centre weights that fit 16 bits and those that do not.
TEST(Blur, MatchesThePlainRuleOnRandomBuffers) {
  for (uint32_t iteration = 0; iteration < 400; ++iteration) {
    // A generator for each iteration keeps its picture independent of the draws made before it.
    // Within an iteration the order of draws matters: moving one changes what a seed produces.
    kvrn::test::Random random(kvrn::test::seed_for(iteration));
    SCOPED_TRACE(kvrn::test::draw_trace(random));
    const int width = random.chance(0.5) ? random.between(1, 14) : random.between(15, 90);
    const int height = random.chance(0.3) ? random.between(1, 3) : random.between(4, 12);
    // Exactly 0 and 1 are drawn on purpose, as a random real would hardly hit them; the range
    // beyond both ends exercises the clamps.
    const float selfWeight = random.chance(0.1) ? (random.chance(0.5) ? 0.0f : 1.0f)
                                                : random.real(-0.1f, 1.1f);
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " +
                 std::to_string(selfWeight));
    std::vector<uint32_t> input(static_cast<size_t>(width) * height);
    // Mostly extreme channels, so that the largest sums and numerators occur.
    const bool extremes = random.chance(0.3);
    for (uint32_t& v : input) v = extremes ? (random.chance(0.5) ? 0xFFFFFFFFu : 0u) : random.word();
    ASSERT_EQ(blurred(input, width, height, selfWeight),
              kvrn::test::reference_blur(input, width, height, selfWeight));
  }
}

}  // namespace
