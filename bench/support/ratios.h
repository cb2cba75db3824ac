// SPDX-License-Identifier: MIT
// Benchmark programs report times as ratios to references measured in the
// same run, since absolute times on shared machines mean little.
//
// Name every benchmark "group/subject/size" (for example
// "fill/DrawSemiTrans_subNormal/1920x1080"). Subjects that begin with
// "floor:" (memcpy, a read-modify-write pass) or "peer:" (another library)
// are references: after the run, every other subject of the same group and
// size is printed as its time divided by each reference's time.
//
// A program's main is just: int main(int argc, char** argv) { return kvrn::bench::run(argc, argv); }
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvrn::bench {

int run(int argc, char** argv);

struct Size {
  int width;
  int height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
  size_t pixels() const { return static_cast<size_t>(width) * height; }
};
// The sizes the pixel benchmarks use: 256 x 256, 1920 x 1080, 3840 x 2160.
const std::vector<Size>& standard_sizes();

// Registers the two floors for a buffer of `bytes` under "group/floor:memcpy/size" and
// "group/floor:read-modify-write/size" (every 32-bit word read, changed and written back).
void register_floors(const std::string& group, const Size& size, size_t bytes);

// Registers "group/floor:read-two-write-one/size": every 32-bit word of one buffer of `bytes`
// read, combined with the same word of another buffer and written back, the traffic of a
// blend from one run into a destination whose words are read as well.
void register_two_run_floor(const std::string& group, const Size& size, size_t bytes);

}  // namespace kvrn::bench
