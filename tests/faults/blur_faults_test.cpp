// SPDX-License-Identifier: MIT
// The blurs with each platform call failing in turn.
#include <gtest/gtest.h>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/faults/sweep.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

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

// A bitmap of `height` scan lines in a memory device context; scan line i is
// row i of the bottom-up section's memory.
struct Lines {
  Lines(int width, int height, const std::vector<uint32_t>& words)
      : surface(width, height), width(width), height(height) {
    for (int i = 0; i < width * height; ++i) surface.pixels()[i].value = words[i];
  }
  std::vector<uint32_t> line(int i) {
    std::vector<uint32_t> out(width);
    for (int x = 0; x < width; ++x) out[x] = surface.at(x, i);
    return out;
  }
  Surface surface;
  int width, height;
};

// The device-context blur: a failing fetch or write-back ends the call with
// the lines written so far blurred and all later ones as they were; a failing
// block or bitmap query leaves the bitmap unchanged.
TEST(FaultSweep, BokashiBitmap2WritesBlurredLinesUpToTheFailureAndNothingAfter) {
  for (int height : {1, 2, 3, 5, 8}) {
    constexpr int width = 6;
    SCOPED_TRACE("height " + std::to_string(height));
    const std::vector<uint32_t> input = random_words(height, width * height);
    auto blur = [&](Lines& lines) {
      return [&] { BokashiBitmap2(lines.surface.dc(), width, height, 0.5f); };
    };
    Lines original(width, height, input);
    Lines clean_lines(width, height, input);
    const std::vector<Call> clean = record_clean(blur(clean_lines));
    ASSERT_NE(clean_lines.line(0), original.line(0)) << "the blur must change the fixture";

    for (const FailurePoint& point : failure_points(clean)) {
      SCOPED_TRACE(point.describe(clean));
      Lines lines(width, height, input);
      const std::vector<Call> calls = record_failing(point, blur(lines));
      // The calls up to the failing one are those of the clean call; the
      // write-backs among them are the lines that were blurred.
      ASSERT_GE(calls.size(), point.index + 1);
      EXPECT_TRUE(std::equal(calls.begin(), calls.begin() + point.index + 1, clean.begin()));
      int written = 0;
      for (size_t i = 0; i < point.index; ++i) written += clean[i].op == Op::SetDIBits;
      // Without the bitmap's handle the first fetch fails in turn; after any
      // other failure the call releases its blocks and returns.
      if (point.op != Op::GetCurrentObject) {
        EXPECT_TRUE(only_releases(after(calls, point.index + 1)));
      }
      for (int i = 0; i < height; ++i) {
        EXPECT_EQ(lines.line(i), i < written ? clean_lines.line(i) : original.line(i))
            << "scan line " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kvrn::test
