#include "KVRNimage/frame/KVRNimage.h"
#include "tests/concurrency/jobs.h"
#include "tests/support/random.h"

namespace kvrn::test {

std::vector<Job> blur_jobs() {
  std::vector<Job> jobs;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    jobs.push_back({"BokashiBitmap", [seed] {
                      Random random(seed);
                      const int width = random.between(1, 120), height = random.between(1, 90);
                      std::vector<PXDATA> pixels(static_cast<size_t>(width) * height);
                      for (PXDATA& pixel : pixels) pixel.value = random.word();
                      BokashiBitmap(pixels.data(), width, height, random.real(0.0f, 1.0f));
                      Outcome out;
                      for (const PXDATA& pixel : pixels) out.push_back(pixel.value);
                      return out;
                    }});
  }
  return jobs;
}

}  // namespace kvrn::test
