// SPDX-License-Identifier: MIT
// Every export called on a thread with a small stack, as a host may create
// them (64 KiB, which Windows lets a host ask for). Below its own frame the
// thread first paints the stack with a pattern; what a call overwrites of it
// shows how deep the call reached, which is held under 16 KiB beyond what the
// platform's own operations reach: the deepest of an empty job and the
// scan-line transfers the device-context blur makes (the real API's go deeper
// than anything of ours on 64-bit Windows, and are not the library's to keep
// small).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/dib_header.h"
#include "tests/concurrency/jobs.h"
#include "tests/support/sanitizers.h"
#include "tests/support/surfaces.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace kvrn::test {
namespace {

constexpr size_t kExportStackLimit = 16 * 1024;

// Sanitizers give every frame red zones and move locals elsewhere: there the
// depth is not measured, and the threads get room for the red zones, but the
// calls still run on threads of their own.
constexpr bool kDepthIsMeasured = !kSanitized;

constexpr size_t kThreadStack = kDepthIsMeasured ? 64 * 1024 : 1024 * 1024;
constexpr size_t kPainted = 40 * 1024;
constexpr unsigned char kPaint = 0xA5;

// Paints kPainted bytes of the stack below the caller's frame and returns
// their lowest address; the frame is gone when it returns, so the calls made
// next reuse the painted bytes.
[[gnu::noinline]] uintptr_t paint_stack() {
  unsigned char area[kPainted];
  std::memset(area, kPaint, sizeof area);
  asm volatile("" : : "r"(area) : "memory");  // the stores must happen
  return reinterpret_cast<uintptr_t>(area);
}

// How many of the painted bytes, counted from their top, were overwritten.
size_t painted_depth(uintptr_t lowest) {
  const auto* bytes = reinterpret_cast<const volatile unsigned char*>(lowest);
  size_t untouched = 0;
  while (untouched < kPainted && bytes[untouched] == kPaint) ++untouched;
  return kPainted - untouched;
}

std::vector<Job> all_jobs() {
  std::vector<Job> jobs;
  jobs.push_back({"GetKVRNimage_version", [] { return Outcome{uint32_t(GetKVRNimage_version())}; }});
  for (auto family : {kernel_jobs, blur_jobs, stretch_jobs, background_jobs}) {
    std::ranges::move(family(), std::back_inserter(jobs));
  }
  return jobs;
}

// What the platform alone costs: an empty job, and the scan-line reads and
// write of one line of a 32-bit and a 24-bit bitmap, as the blur makes them.
std::vector<Job> platform_jobs() {
  std::vector<Job> jobs{{"nothing", [] { return Outcome{}; }}};
  for (int bits : {32, 24}) {
    jobs.push_back({"scan-line transfers", [bits] {
                      Surface surface(8, 3, bits);
                      BITMAPINFO header = bottom_up_32bit_header(8, 3);
                      std::vector<PXDATA> lines(16);
                      GetDIBits(surface.dc(), surface.bitmap(), 0, 2, lines.data(), &header,
                                DIB_RGB_COLORS);
                      SetDIBits(surface.dc(), surface.bitmap(), 0, 1, lines.data(), &header,
                                DIB_RGB_COLORS);
                      return Outcome{};
                    }});
  }
  return jobs;
}

struct JobRun {
  const Job* job;
  Outcome outcome;
  size_t depth = 0;
};

void run_painted(JobRun& run) {
  const uintptr_t lowest = kDepthIsMeasured ? paint_stack() : 0;
  run.outcome = run.job->run();
  if (kDepthIsMeasured) run.depth = painted_depth(lowest);
}

#if defined(_WIN32)

DWORD WINAPI thread_main(void* argument) {
  run_painted(*static_cast<JobRun*>(argument));
  return 0;
}

void run_on_small_stack(JobRun& run) {
  HANDLE thread = CreateThread(nullptr, kThreadStack, thread_main, &run,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

#else

void* thread_main(void* argument) {
  run_painted(*static_cast<JobRun*>(argument));
  return nullptr;
}

void run_on_small_stack(JobRun& run) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kThreadStack);
  pthread_t thread;
  const int made = pthread_create(&thread, &attributes, thread_main, &run);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(made, 0);
  pthread_join(thread, nullptr);
}

#endif

TEST(SmallStack, EveryExportRunsInLittleStack) {
  size_t platform_depth = 0;
  const std::vector<Job> platform = platform_jobs();
  for (const Job& job : platform) {
    JobRun run{&job, {}};
    run_on_small_stack(run);
    platform_depth = std::max(platform_depth, run.depth);
  }
  for (const Job& job : all_jobs()) {
    SCOPED_TRACE(job.name);
    JobRun run{&job, {}};
    run_on_small_stack(run);
    EXPECT_EQ(run.outcome, job.run()) << "the same outcome as on the main thread";
    if (kDepthIsMeasured) {
      EXPECT_LT(run.depth - std::min(run.depth, platform_depth), kExportStackLimit)
          << run.depth << " bytes deep";
    }
  }
}

}  // namespace
}  // namespace kvrn::test
