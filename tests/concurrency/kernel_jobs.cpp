// SPDX-License-Identifier: MIT
#include "KVRNimage/frame/KVRNimage.h"
#include "tests/concurrency/jobs.h"
#include "tests/support/random.h"

namespace kvrn::test {
namespace {

// Draws one word per pixel in index order, so the top byte is random too. This advances the
// caller's generator: what a buffer holds depends on the draws made before it, and reordering the
// draws in a job changes its inputs.
std::vector<PXDATA> random_pixels(Random& random, size_t count) {
  std::vector<PXDATA> pixels(count);
  for (PXDATA& pixel : pixels) pixel.value = random.word();
  return pixels;
}

Outcome values(const std::vector<PXDATA>& pixels) {
  Outcome out;
  for (const PXDATA& pixel : pixels) out.push_back(pixel.value);
  return out;
}

using Fill = void (*)(PXDATA*, int, int, int, int, int, unsigned long);
using MaskedFill = void (*)(PXDATA*, PXDATA*, int, int, int, int, int, int, int, unsigned long,
                            unsigned long, int);
using FeedIn = void (*)(PXDATA*, PXDATA*, int, int, unsigned long);
using FeedOut = void (*)(PXDATA*, int, int, unsigned long);

// A 96 x 64 buffer: big enough that calls on several threads overlap.
constexpr int width = 96, height = 64;

// The closure captures by value because it runs after this function has returned, when references
// to its parameters would dangle. The generator is made inside it, so a second run starts from the
// same state instead of continuing the first.
Job fill_job(const char* name, Fill fill, uint32_t seed) {
  return {name, [=] {
            Random random(seed);
            auto pixels = random_pixels(random, width * height);
            // The sizes passed are 91, 56, 96 and 61, but all 96 * 64 = 6144 pixels are returned,
            // so a stray write elsewhere in the buffer changes the outcome too.
            fill(pixels.data(), width - 5, height - 8, width, height - 3, random.between(0, 100),
                 random.word());
            return values(pixels);
          }};
}

Job masked_fill_job(const char* name, MaskedFill fill, uint32_t seed) {
  return {name, [=] {
            Random random(seed);
            auto pixels = random_pixels(random, width * height);
            auto mask = random_pixels(random, width * height);
            // The sizes here are 94, 60, 96, 64, 96 and 63. The mask is not part of the outcome.
            fill(pixels.data(), mask.data(), width - 2, height - 4, width, height, width,
                 height - 1, random.between(0, 100), random.word(), random.word(), 1);
            return values(pixels);
          }};
}

Job feed_in_job(const char* name, FeedIn feed, uint32_t seed) {
  return {name, [=] {
            Random random(seed);
            auto dest = random_pixels(random, width * height);
            auto src = random_pixels(random, width * height);
            // The buffers go in as one run of 6144 pixels, with no width or height.
            feed(dest.data(), src.data(), width * height, random.between(0, 100), random.word());
            return values(dest);
          }};
}

Job feed_out_job(const char* name, FeedOut feed, uint32_t seed) {
  return {name, [=] {
            Random random(seed);
            auto pixels = random_pixels(random, width * height);
            feed(pixels.data(), width * height, random.between(0, 100), random.word());
            return values(pixels);
          }};
}

}  // namespace

// Makes 16 jobs, eight kernels for each of the seeds 1 and 2. The Normal and MMX jobs of one seed
// start from equal buffers. Names leave out the seed, so two jobs share each name.
std::vector<Job> kernel_jobs() {
  std::vector<Job> jobs;
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    jobs.push_back(fill_job("DrawSemiTrans_subNormal", DrawSemiTrans_subNormal, seed));
    jobs.push_back(fill_job("DrawSemiTrans_subMMX", DrawSemiTrans_subMMX, seed));
    jobs.push_back(masked_fill_job("DrawSemiTransMJump_subNormal", DrawSemiTransMJump_subNormal, seed));
    jobs.push_back(masked_fill_job("DrawSemiTransMJump_subMMX", DrawSemiTransMJump_subMMX, seed));
    jobs.push_back(feed_in_job("FeedInNormal", FeedInNormal, seed));
    jobs.push_back(feed_in_job("FeedInMMX", FeedInMMX, seed));
    jobs.push_back(feed_out_job("FeedOutNormal", FeedOutNormal, seed));
    jobs.push_back(feed_out_job("FeedOutMMX", FeedOutMMX, seed));
  }
  return jobs;
}

}  // namespace kvrn::test
