// SPDX-License-Identifier: MIT
// Every export called from many threads at once, each thread on buffers,
// device contexts and windows of its own: every outcome must equal that of
// the same call made alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/concurrency/jobs.h"

namespace kvrn::test {
namespace {

// Holds the threads until all of them have arrived, so that their calls
// overlap from the start. A mutex and a condition variable with a predicate:
// the waits of std::latch and the like have been seen to miss their wake-up
// on a toolchain whose library builds them without futexes.
class StartGate {
 public:
  explicit StartGate(int threads) : waiting_(threads) {}
  void arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (--waiting_ == 0) {
      open_.notify_all();
      return;
    }
    open_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int waiting_;
};

std::vector<Job> all_jobs() {
  std::vector<Job> jobs;
  jobs.push_back({"GetKVRNimage_version", [] { return Outcome{uint32_t(GetKVRNimage_version())}; }});
  for (auto family : {kernel_jobs, blur_jobs, stretch_jobs, background_jobs}) std::ranges::move(family(), std::back_inserter(jobs));
  return jobs;
}

TEST(Concurrency, EveryExportFromManyThreadsMatchesTheSameCallsOneAfterAnother) {
  const std::vector<Job> jobs = all_jobs();
  std::vector<Outcome> alone;
  for (const Job& job : jobs) alone.push_back(job.run());

  constexpr int thread_count = 8;
  constexpr int rounds = 10;
  std::vector<std::vector<std::string>> mismatches(thread_count);
  StartGate start(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      // Each thread runs every job, in an order of its own, so that calls of
      // the same export and of different exports overlap.
      std::vector<size_t> order(jobs.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::mt19937 shuffle(static_cast<uint32_t>(t));
      start.arrive_and_wait();
      for (int round = 0; round < rounds; ++round) {
        std::ranges::shuffle(order, shuffle);
        for (size_t i : order) {
          if (jobs[i].run() != alone[i]) mismatches[t].push_back(jobs[i].name);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < thread_count; ++t) {
    EXPECT_TRUE(mismatches[t].empty()) << "thread " << t << " first differed in "
                                       << (mismatches[t].empty() ? "" : mismatches[t].front());
  }
}

}  // namespace
}  // namespace kvrn::test
