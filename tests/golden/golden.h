// SPDX-License-Identifier: MIT
// The golden checksums' tools: a random generator that gives the same draws
// with every compiler and standard library (the standard distributions do
// not), and a running checksum of outputs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kvrn::golden {

// SplitMix64: a 64-bit counter passed through a fixed mixing function.
class Draws {
 public:
  explicit Draws(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  uint32_t word() { return static_cast<uint32_t>(next() >> 32); }
  // lo .. hi, both included (hi - lo below 2^32); the top bits scaled, so no
  // division enters the draw.
  int between(int lo, int hi) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return lo + static_cast<int>((static_cast<uint64_t>(word()) * span) >> 32);
  }
  bool one_in(int n) { return between(0, n - 1) == 0; }

 private:
  uint64_t state_;
};

// FNV-1a over 32-bit words, byte by byte from the lowest.
class Checksum {
 public:
  void add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      value_ ^= (word >> (8 * i)) & 0xFFu;
      value_ *= 0x100000001B3u;
    }
  }
  void add(int value) { add(static_cast<uint32_t>(value)); }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325u;
};

// With KVRN_GOLDEN_TRACE set, each case prints its number and the checksum
// so far: diffing the traces of two builds names the first case where they
// part.
inline void trace(const char* family, int index, const Checksum& sum) {
  static const bool enabled = std::getenv("KVRN_GOLDEN_TRACE") != nullptr;
  if (enabled) {
    std::printf("%s %d %016llx\n", family, index, static_cast<unsigned long long>(sum.value()));
  }
}

}  // namespace kvrn::golden
