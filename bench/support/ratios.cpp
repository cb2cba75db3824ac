// SPDX-License-Identifier: MIT
#include "bench/support/ratios.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace kvrn::bench {
namespace {

// Runs the registered benchmarks and prints the time of each non-reference subject divided by that
// of each reference in its group and size. run() hands a RatioReporter to the library, which
// collects times as runs are reported. The ratios wait for Finalize because a reference may run
// after the subjects compared with it. The register functions add floors, plain memory passes
// whose prefix marks them as references, and must be called before run() to take part.
struct Name {
  std::string group, subject, size;
};

bool split(const std::string& full, Name& name) {
  size_t first = full.find('/');
  size_t last = full.rfind('/');
  // Fewer than two slashes leave no middle part, so such a benchmark gets no ratio.
  if (first == std::string::npos || first == last) return false;
  // Only the outer slashes divide the name: "fill/peer:a/b/256x256" has the subject "peer:a/b".
  name = {full.substr(0, first), full.substr(first + 1, last - first - 1), full.substr(last + 1)};
  // Google Benchmark appends "/real_time" and the like; keep them out of the size.
  if (size_t extra = name.size.find(':'); extra != std::string::npos) name.size.resize(extra);
  return true;
}

bool is_reference(const std::string& subject) {
  return subject.starts_with("floor:") || subject.starts_with("peer:");
}

// Prints the usual console table, then the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as the mean are left out; repetitions stay, each as an entry of its own.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      Name name;
      if (!split(run.run_name.str(), name)) continue;
      // The adjusted time is in the run's own time unit, so benchmarks sharing a group and size
      // must use the same unit.
      times_[{name.group, name.size}].emplace_back(name.subject, run.GetAdjustedRealTime());
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (time / reference time, same run; below 1 is faster):\n");
    for (const auto& [key, subjects] : times_) {
      for (const auto& [reference, reference_time] : subjects) {
        if (!is_reference(reference)) continue;
        for (const auto& [subject, time] : subjects) {
          if (is_reference(subject)) continue;
          // A subject at 3.0 against a reference at 2.0 prints 1.50.
          std::printf("  %-20s %-19s %-40s / %-30s %7.2f\n", key.first.c_str(), key.second.c_str(),
                      subject.c_str(), reference.c_str(), time / reference_time);
        }
      }
    }
  }

 private:
  std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, double>>>
      times_;
};

}  // namespace

int run(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

const std::vector<Size>& standard_sizes() {
  static const std::vector<Size> sizes{{256, 256}, {1920, 1080}, {3840, 2160}};
  return sizes;
}

namespace {

// Registers a floor: make_pass() gives a pass over buffers of its own (made
// once, outside the timing), which returns what it wrote; `bytes` of it
// count as processed each pass.
template <class MakePass>
void register_floor(const std::string& name, size_t bytes, MakePass make_pass) {
  benchmark::RegisterBenchmark(name.c_str(), [bytes, make_pass](benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count, and
    // each call gets fresh buffers.
    auto pass = make_pass();
    for (auto _ : state) {
      // Without these two calls the compiler could drop the writes, since nothing else reads the
      // buffer.
      benchmark::DoNotOptimize(pass());
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  });
}

}  // namespace

void register_floors(const std::string& group, const Size& size, size_t bytes) {
  register_floor(group + "/floor:memcpy/" + size.name(), bytes, [bytes] {
    return [bytes, from = std::vector<unsigned char>(bytes, 1),
            to = std::vector<unsigned char>(bytes)]() mutable {
      std::memcpy(to.data(), from.data(), bytes);
      return to.data();
    };
  });
  register_floor(group + "/floor:read-modify-write/" + size.name(), bytes, [bytes] {
    return [words = std::vector<uint32_t>(bytes / 4, 1)]() mutable {
      for (uint32_t& word : words) word ^= 0x00FFFFFFu;
      return words.data();
    };
  });
}

void register_two_run_floor(const std::string& group, const Size& size, size_t bytes) {
  register_floor(group + "/floor:read-two-write-one/" + size.name(), bytes, [bytes] {
    return [from = std::vector<uint32_t>(bytes / 4, 1),
            to = std::vector<uint32_t>(bytes / 4, 2)]() mutable {
      // The words alternate between 3 and 2 (2 ^ 1, then 3 ^ 1), so every pass really changes
      // them.
      for (size_t i = 0; i < to.size(); ++i) to[i] ^= from[i];
      return to.data();
    };
  });
}

}  // namespace kvrn::bench
