// SPDX-License-Identifier: MIT
// The two stretch exports, and the kernel alone, beside other libraries'
// resizes of the same sizes, in time per destination pixel; in the
// reductions also the software platform's halftone stretch by itself, which
// OrgStretchBlt2 hands them to, beside OpenCV's area average. The groups
// "narrow-<export>" draw sources 1 x 1, 8 wide and 1 wide into 4096 x 4096,
// beside the same export from 640 x 480 as their floor.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/stretch/cross_render.h"
#include "bench/support/ratios.h"
#include "tests/support/surfaces.h"

#if defined(KVRN_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if defined(KVRN_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using kvrn::bench::Size;

// What to stretch and the benchmark group it is reported in. The registering functions return
// before a benchmark runs, so their lambdas capture the Job by value; a captured reference would
// dangle once register_all has returned.
struct Job {
  std::string group;
  Size src, dest;
  // The last part of a benchmark's name, such as "1920x1080-640x360". It holds no slash, which
  // keeps the "group/subject/size" form by which subjects are matched with their references.
  std::string size() const { return src.name() + "-" + dest.name(); }
};

// Pseudo-random pixels from a fixed seed, so each subject of a given source size stretches the
// same picture. The shift drops the weakest, short-period low bits of the generator and leaves the
// top byte zero: the first state is 87628868, which gives the pixel 0x05391C.
std::vector<uint32_t> picture(const Size& size) {
  std::vector<uint32_t> pixels(size.pixels());
  uint32_t state = 12345;
  for (uint32_t& p : pixels) {
    state = state * 1664525u + 1013904223u;
    p = state >> 8;
  }
  return pixels;
}

// Call this after the timing loop, when state.iterations() holds the final count. kIsRate divides
// the pixel total by the elapsed time and kInvert turns that into time per pixel: 1000 iterations
// onto 640 x 360 in one second are 230,400,000 pixels, so about 4.3 ns each.
void per_destination_pixel(benchmark::State& state, const Job& job) {
  state.counters["time/px"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(job.dest.pixels()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using Export = int (*)(HDC, int, int, HDC, int, int);

// Surfaces and picture are made inside the lambda but ahead of the loop, so their cost is not
// timed and they exist only while this benchmark runs.
void register_export(const Job& job, const char* name, Export stretch) {
  benchmark::RegisterBenchmark(
      (job.group + "/" + name + "/" + job.size()).c_str(), [job, stretch](benchmark::State& state) {
        kvrn::test::Surface src(job.src.width, job.src.height);
        kvrn::test::Surface dest(job.dest.width, job.dest.height);
        const std::vector<uint32_t> pixels = picture(job.src);
        // One index runs over the whole surface, which relies on its pixels lying in one block
        // without padding between rows.
        for (size_t i = 0; i < pixels.size(); ++i) {
          src.pixels()[i].value = pixels[i];
        }
        for (auto _ : state) {
          // DoNotOptimize keeps the call's result in use and ClobberMemory makes the compiler
          // treat the written pixels as read, so the work cannot be dropped from the loop.
          benchmark::DoNotOptimize(stretch(dest.dc(), job.dest.width, job.dest.height, src.dc(),
                                           job.src.width, job.src.height));
          benchmark::ClobberMemory();
        }
        per_destination_pixel(state, job);
      });
}

// The platform's StretchBlt in HALFTONE mode, as OrgStretchBlt2 calls it.
void register_halftone(const Job& job) {
  benchmark::RegisterBenchmark(
      (job.group + "/halftone/" + job.size()).c_str(), [job](benchmark::State& state) {
        kvrn::test::Surface src(job.src.width, job.src.height);
        kvrn::test::Surface dest(job.dest.width, job.dest.height);
        const std::vector<uint32_t> pixels = picture(job.src);
        for (size_t i = 0; i < pixels.size(); ++i) src.pixels()[i].value = pixels[i];
        // The stretch mode belongs to the destination's device context and stays in force, so
        // setting it once outside the loop is enough and is not timed.
        SetStretchBltMode(dest.dc(), HALFTONE);
        for (auto _ : state) {
          benchmark::DoNotOptimize(StretchBlt(dest.dc(), 0, 0, job.dest.width, job.dest.height,
                                              src.dc(), 0, 0, job.src.width, job.src.height,
                                              SRCCOPY));
          benchmark::ClobberMemory();
        }
        per_destination_pixel(state, job);
      });
}

// A stretch from a narrow or thin source into `dest`, named
// "narrow-<export>/from-<source size>/to-<dest size>"; from 640 x 480 it is
// the floor the others are measured against.
void register_narrow(const Size& src, const Size& dest, const char* name, Export stretch) {
  // The floor is recognised by its size and not by its place in the caller's list. Changing the
  // 640 x 480 entry in register_all without changing this test would leave the group without a
  // reference.
  const bool floor = src.width == 640 && src.height == 480;
  const std::string subject = std::string(floor ? "floor:" : "") + "from-" + src.name();
  // The source size goes into the subject rather than the size part, because only subjects with
  // equal group and size are compared. "narrow-OrgStretchBlt/floor:from-640x480/to-4096x4096" is
  // thus the reference for "narrow-OrgStretchBlt/from-1x1/to-4096x4096".
  const Job job{std::string("narrow-") + name, src, dest};
  benchmark::RegisterBenchmark(
      (job.group + "/" + subject + "/to-" + dest.name()).c_str(),
      [job, stretch](benchmark::State& state) {
        kvrn::test::Surface from(job.src.width, job.src.height);
        kvrn::test::Surface to(job.dest.width, job.dest.height);
        const std::vector<uint32_t> pixels = picture(job.src);
        for (size_t i = 0; i < pixels.size(); ++i) from.pixels()[i].value = pixels[i];
        for (auto _ : state) {
          benchmark::DoNotOptimize(stretch(to.dc(), job.dest.width, job.dest.height, from.dc(),
                                           job.src.width, job.src.height));
          benchmark::ClobberMemory();
        }
        per_destination_pixel(state, job);
      })->Unit(benchmark::kMillisecond);
}

// The floor of a job: memcpy of its destination's bytes, per destination
// pixel as the stretches are timed.
void register_memcpy(const Job& job) {
  benchmark::RegisterBenchmark(
      (job.group + "/floor:memcpy/" + job.size()).c_str(), [job](benchmark::State& state) {
        // Constructing the vectors writes to both buffers, so the first touch of their memory
        // falls outside the timing. For a 640 x 360 destination each copy moves 921,600 bytes.
        const std::vector<uint32_t> from(job.dest.pixels(), 1);
        std::vector<uint32_t> to(job.dest.pixels());
        for (auto _ : state) {
          std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
          benchmark::ClobberMemory();
        }
        per_destination_pixel(state, job);
      });
}

// The kernel alone, without pre-blur or surfaces.
void register_kernel(const Job& job) {
  benchmark::RegisterBenchmark(
      (job.group + "/kernel/" + job.size()).c_str(), [job](benchmark::State& state) {
        const std::vector<uint32_t> values = picture(job.src);
        std::vector<PXDATA> src(values.size());
        for (size_t i = 0; i < values.size(); ++i) src[i].value = values[i];
        std::vector<PXDATA> dest(job.dest.pixels());
        // Source pixels per destination pixel: 3 when 1920 is reduced to 640, about 0.33 when 640
        // is enlarged to 1920.
        const float sx = float(job.src.width) / float(job.dest.width);
        const float sy = float(job.src.height) / float(job.dest.height);
        // One renderer serves every iteration, so its construction is left out of the kernel's
        // time.
        auto renderer = std::make_unique<kvrn::stretch::CrossRenderer>(
            job.src.width, job.src.height, job.dest.width, sx, sy);
        for (auto _ : state) {
          renderer->draw({src.data(), 0, job.src.width}, job.dest.height, dest.data());
          benchmark::ClobberMemory();
        }
        per_destination_pixel(state, job);
      });
}

#if defined(KVRN_HAVE_OPENCV)
void register_opencv(const Job& job, const char* name, int interpolation) {
  benchmark::RegisterBenchmark((job.group + "/peer:opencv-" + name + "/" + job.size()).c_str(),
                               [job, interpolation](benchmark::State& state) {
                                 // Holds OpenCV to one thread, so that its time is not divided
                                 // over several cores. The setting is global to the process and
                                 // stays after this benchmark.
                                 cv::setNumThreads(1);
                                 std::vector<uint32_t> pixels = picture(job.src);
                                 // This Mat only refers to the vector's memory, so `pixels` has to
                                 // outlive it.
                                 cv::Mat src(job.src.height, job.src.width, CV_8UC4, pixels.data());
                                 cv::Mat dest(job.dest.height, job.dest.width, CV_8UC4);
                                 for (auto _ : state) {
                                   // `dest` already has the requested size and type, so resize
                                   // writes into it without allocating in the loop. The two zeros
                                   // let it derive the scale factors from the sizes.
                                   cv::resize(src, dest, dest.size(), 0, 0, interpolation);
                                   benchmark::ClobberMemory();
                                 }
                                 per_destination_pixel(state, job);
                               });
}
#endif

#if defined(KVRN_HAVE_PIXMAN)
void register_pixman(const Job& job) {
  benchmark::RegisterBenchmark(
      (job.group + "/peer:pixman-bilinear/" + job.size()).c_str(), [job](benchmark::State& state) {
        std::vector<uint32_t> pixels = picture(job.src);
        std::vector<uint32_t> out(job.dest.pixels());
        // pixman uses the vectors' memory in place and takes the stride in bytes, hence the width
        // times 4. The x8 format ignores the top byte.
        pixman_image_t* src = pixman_image_create_bits(
            PIXMAN_x8r8g8b8, job.src.width, job.src.height, pixels.data(), job.src.width * 4);
        pixman_image_t* dest = pixman_image_create_bits(
            PIXMAN_x8r8g8b8, job.dest.width, job.dest.height, out.data(), job.dest.width * 4);
        // The transform maps destination positions back to source positions, so the factor is
        // source over destination: 1920 / 640 gives 3.0, which is 196608 in 16.16 fixed point.
        pixman_transform_t scale;
        pixman_transform_init_scale(
            &scale, pixman_double_to_fixed(double(job.src.width) / job.dest.width),
            pixman_double_to_fixed(double(job.src.height) / job.dest.height));
        pixman_image_set_transform(src, &scale);
        // Bilinear filtering blends at most four neighbouring source pixels for a destination
        // pixel, so in the 3 x 3 reduction it does not average all nine.
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        for (auto _ : state) {
          pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dest, 0, 0, 0, 0, 0, 0,
                                   job.dest.width, job.dest.height);
          benchmark::ClobberMemory();
        }
        // Releases the image objects only; the pixel memory belongs to the vectors.
        pixman_image_unref(src);
        pixman_image_unref(dest);
        per_destination_pixel(state, job);
      });
}
#endif

void register_all() {
  const Job jobs[] = {
      {"reduce", {1920, 1080}, {640, 360}},
      {"enlarge", {640, 360}, {1920, 1080}},
      {"halve-height", {1920, 1080}, {1920, 540}},
      // A reduction by no whole factor: every destination pixel weighs parts
      // of its edge pixels.
      {"reduce-odd", {1920, 1080}, {641, 361}},
  };
  for (const Job& job : jobs) {
    register_export(job, "OrgStretchBlt", &OrgStretchBlt);
    register_export(job, "OrgStretchBlt2", &OrgStretchBlt2);
    // Neither side may grow, but one may stay equal: 1920 x 1080 to 1920 x 540 counts as a
    // reduction, 640 x 360 to 1920 x 1080 does not.
    const bool reduction = job.dest.width <= job.src.width && job.dest.height <= job.src.height;
    if (reduction) register_halftone(job);
    register_kernel(job);
    register_memcpy(job);
#if defined(KVRN_HAVE_OPENCV)
    register_opencv(job, "cubic", cv::INTER_CUBIC);
    register_opencv(job, "area", cv::INTER_AREA);
    register_opencv(job, "linear", cv::INTER_LINEAR);
#endif
#if defined(KVRN_HAVE_PIXMAN)
    register_pixman(job);
#endif
  }
  const Size to{4096, 4096};
  // Each source fills the same 16,777,216 destination pixels, so the differences come from the
  // source's shape. The 1 x 4096 source keeps its height and is widened 4096 times.
  for (const Size from : {Size{640, 480}, Size{1, 1}, Size{8, 480}, Size{1, 4096}}) {
    register_narrow(from, to, "OrgStretchBlt", &OrgStretchBlt);
    register_narrow(from, to, "OrgStretchBlt2", &OrgStretchBlt2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registration has to come first, since run measures what is registered by then.
  register_all();
  return kvrn::bench::run(argc, argv);
}
