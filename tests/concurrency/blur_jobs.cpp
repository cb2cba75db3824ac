// SPDX-License-Identifier: MIT
#include "KVRNimage/frame/KVRNimage.h"
#include "tests/concurrency/jobs.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {

// Each job seeds its generator inside the lambda, so every run repeats the same input and its
// outcome can be compared with an earlier one. Seed and bit depth are captured by value, as the
// loop variables are gone when the job runs.
std::vector<Job> blur_jobs() {
  std::vector<Job> jobs;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    jobs.push_back({"BokashiBitmap", [seed] {
                      Random random(seed);
                      // Width is drawn before height; another order of draws would give other
                      // pictures.
                      const int width = random.between(1, 120), height = random.between(1, 90);
                      std::vector<PXDATA> pixels(static_cast<size_t>(width) * height);
                      for (PXDATA& pixel : pixels) pixel.value = random.word();
                      BokashiBitmap(pixels.data(), width, height, random.real(0.0f, 1.0f));
                      Outcome out;
                      for (const PXDATA& pixel : pixels) out.push_back(pixel.value);
                      return out;
                    }});
  }
  for (int bits : {32, 24}) {
    jobs.push_back({"BokashiBitmap2", [bits] {
                      Random random(static_cast<uint32_t>(bits));
                      const int width = 70, height = 45;
                      Surface surface(width, height, bits);
                      unsigned char* bytes = surface.memory();
                      // Counted from the row length, since 24-bit bitmap rows are padded to
                      // multiples of four bytes: 70 pixels take 210 bytes, padded to 212.
                      const int size = surface.row_bytes() * height;
                      for (int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(random.word());
                      BokashiBitmap2(surface.dc(), width, height, 0.3f);
                      bytes = surface.memory();
                      // One element per byte, padding included.
                      return Outcome(bytes, bytes + size);
                    }});
  }
  return jobs;
}

}  // namespace kvrn::test
