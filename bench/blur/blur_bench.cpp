// SPDX-License-Identifier: MIT
// The buffer blur beside the memory floors and OpenCV's 3 x 3 filters on
// four-channel bytes, all on one thread.
#include <cstdint>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "bench/support/ratios.h"

#if defined(KVRN_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using kvrn::bench::Size;

// Steps a linear congruential generator from a fixed seed, wrapping modulo 2^32, so equal sizes
// get identical pixels in every benchmark and run.
std::vector<PXDATA> picture(const Size& size) {
  std::vector<PXDATA> pixels(size.pixels());
  uint32_t state = 12345;
  for (PXDATA& p : pixels) {
    state = state * 1664525u + 1013904223u;
    p.value = state;
  }
  return pixels;
}

// selfWeight 1 / 2.55 is what the stretch uses; 0.9 takes the path for
// centre weights above 32767.
void register_blur(const Size& size, const char* subject, float selfWeight) {
  // The lambda runs after this function has returned, so it captures the size and weight by value;
  // references would dangle.
  benchmark::RegisterBenchmark(
      (std::string("blur/") + subject + "/" + size.name()).c_str(),
      [size, selfWeight](benchmark::State& state) {
        std::vector<PXDATA> pixels = picture(size);
        for (auto _ : state) {
          // The blur overwrites its input, so each iteration works on the previous one's output
          // and the picture is not restored in between.
          BokashiBitmap(pixels.data(), size.width, size.height, selfWeight);
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * size.pixels() * 4);
      });
}

#if defined(KVRN_HAVE_OPENCV)
template <typename Filter>
void register_opencv(const Size& size, const char* subject, Filter filter) {
  benchmark::RegisterBenchmark(
      (std::string("blur/") + subject + "/" + size.name()).c_str(),
      [size, filter](benchmark::State& state) {
        // This setting is process-wide; without it OpenCV may split a filter across threads and
        // the comparison with the blur would be uneven.
        cv::setNumThreads(1);
        std::vector<PXDATA> pixels = picture(size);
        // The Mat wraps the vector's memory without copying, so the vector must outlive it and its
        // rows must be unpadded.
        cv::Mat source(size.height, size.width, CV_8UC4, pixels.data());
        // Allocated before the loop with the filter's output size and type, so that no allocation
        // is timed.
        cv::Mat result(size.height, size.width, CV_8UC4);
        for (auto _ : state) {
          filter(source, result);
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * size.pixels() * 4);
      });
}
#endif

}  // namespace

int main(int argc, char** argv) {
  for (const Size& size : kvrn::bench::standard_sizes()) {
    kvrn::bench::register_floors("blur", size, size.pixels() * 4);
    register_blur(size, "BokashiBitmap", 1 / 2.55f);
    register_blur(size, "BokashiBitmap@0.9", 0.9f);
#if defined(KVRN_HAVE_OPENCV)
    register_opencv(size, "peer:opencv-GaussianBlur3x3", [](const cv::Mat& in, cv::Mat& out) {
      // Sigma 0 makes OpenCV derive it from the kernel size.
      cv::GaussianBlur(in, out, cv::Size(3, 3), 0);
    });
    register_opencv(size, "peer:opencv-blur3x3", [](const cv::Mat& in, cv::Mat& out) {
      cv::blur(in, out, cv::Size(3, 3));
    });
#endif
  }
  return kvrn::bench::run(argc, argv);
}
