// SPDX-License-Identifier: MIT
// What the fuzz targets share: a way to report a finding, and pixel buffers
// fenced with guard pixels on both sides.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/support/guarded.h"

namespace kvrn::fuzz {

// What the current input asks for, in words, printed with a finding.
inline std::string& context() {
  static std::string text;
  return text;
}

// A finding: printed, then the program aborts so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n  input: %s\n", what, context().c_str());
  std::abort();
}
inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// Pixel buffers fenced with guard pixels, as the tests have them.
using kvrn::test::GuardedPixels;

// The software platform rounds a section's pixel memory up to a multiple of
// 64 bytes and zero-fills it, so a write just past a section's last row lands
// in that slack, not outside the block where AddressSanitizer would see it.
// The slack serves as guard bytes: true while every one of them is still 0.
inline bool slack_untouched(const unsigned char* memory, size_t pixel_bytes) {
  constexpr size_t rounding = 64;
  const size_t end = (pixel_bytes + rounding - 1) / rounding * rounding;
  for (size_t i = pixel_bytes; i < end; ++i) {
    if (memory[i] != 0) return false;
  }
  return true;
}

}  // namespace kvrn::fuzz
