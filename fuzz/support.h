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

// `count` pixels with guard pixels before and after them. The storage has
// exactly that size, so a write past the guards is a heap overflow for
// AddressSanitizer, and one into them is seen by guards_intact().
class GuardedPixels {
 public:
  static constexpr size_t guard_count = 8;
  static constexpr uint32_t guard_value = 0xA5C3E10Fu;

  explicit GuardedPixels(size_t count) : storage_(count + 2 * guard_count, PXDATA{guard_value}) {}

  PXDATA* data() { return storage_.data() + guard_count; }
  size_t size() const { return storage_.size() - 2 * guard_count; }
  PXDATA& operator[](size_t i) { return data()[i]; }

  bool guards_intact() const {
    for (size_t i = 0; i < guard_count; ++i) {
      if (storage_[i].value != guard_value) return false;
      if (storage_[storage_.size() - 1 - i].value != guard_value) return false;
    }
    return true;
  }
  std::vector<uint32_t> values() const {
    std::vector<uint32_t> out;
    for (size_t i = guard_count; i < storage_.size() - guard_count; ++i) {
      out.push_back(storage_[i].value);
    }
    return out;
  }

 private:
  std::vector<PXDATA> storage_;
};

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
