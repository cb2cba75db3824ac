// SPDX-License-Identifier: MIT
// Seeded random draws for randomised tests. The seed is printed with every
// failure (KVRN_SEED=n reruns a failing draw), so a failure can be replayed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace kvrn::test {

inline uint32_t seed_from_environment(uint32_t fallback) {
  const char* text = std::getenv("KVRN_SEED");
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : fallback;
}

class Random {
 public:
  explicit Random(uint32_t seed) : seed_(seed), engine_(seed) {}

  uint32_t seed() const { return seed_; }
  // A value from lo to hi, both included.
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  uint32_t word() { return static_cast<uint32_t>(engine_()); }
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }

 private:
  uint32_t seed_;
  std::mt19937 engine_;
};

// Use as: for (...) { auto draw = Random(seed_for(i)); SCOPED_TRACE(draw_trace(draw)); ... }
inline uint32_t seed_for(uint32_t iteration) { return seed_from_environment(0x5EED0000u + iteration); }
inline std::string draw_trace(const Random& random) {
  return "KVRN_SEED=" + std::to_string(random.seed());
}

}  // namespace kvrn::test
