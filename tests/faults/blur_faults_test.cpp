// The blurs with each platform call failing in turn.
#include <gtest/gtest.h>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/faults/sweep.h"
#include "tests/support/random.h"

namespace kvrn::test {
namespace {

std::vector<uint32_t> random_words(uint32_t seed, size_t count) {
  Random random(seed);
  std::vector<uint32_t> words(count);
  for (uint32_t& word : words) word = random.word();
  return words;
}

// The buffer blur gets its scratch or does nothing.
TEST(FaultSweep, BokashiBitmapLeavesTheBufferUntouchedWhenItsScratchFails) {
  constexpr int width = 7, height = 5;
  const std::vector<uint32_t> input = random_words(1, width * height);
  std::vector<PXDATA> pixels(input.size());
  auto blur = [&] { BokashiBitmap(pixels.data(), width, height, 0.25f); };
  const std::vector<Call> clean = record_clean(blur);
  const auto points = failure_points(clean);
  ASSERT_FALSE(points.empty());
  for (const FailurePoint& point : points) {
    SCOPED_TRACE(point.describe(clean));
    for (size_t i = 0; i < input.size(); ++i) pixels[i].value = input[i];
    const std::vector<Call> calls = record_failing(point, blur);
    EXPECT_TRUE(only_releases(after(calls, point.index + 1)));
    for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(pixels[i].value, input[i]) << i;
  }
}

}  // namespace
}  // namespace kvrn::test
