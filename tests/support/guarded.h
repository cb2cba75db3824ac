// SPDX-License-Identifier: MIT
// A pixel buffer with guard pixels before and after it, and helpers to see
// which pixels of a buffer a call changed.
#pragma once

#include <cstdint>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::test {

class GuardedPixels {
 public:
  static constexpr size_t guard_count = 16;
  static constexpr uint32_t guard_value = 0xA5C3E10Fu;

  explicit GuardedPixels(size_t count, uint32_t fill = 0)
      : storage_(count + 2 * guard_count, PXDATA{guard_value}) {
    for (size_t i = 0; i < count; ++i) data()[i].value = fill;
  }

  PXDATA* data() { return storage_.data() + guard_count; }
  const PXDATA* data() const { return storage_.data() + guard_count; }
  size_t size() const { return storage_.size() - 2 * guard_count; }
  PXDATA& operator[](size_t i) { return data()[i]; }

  // True when no guard pixel was written.
  bool guards_intact() const {
    for (size_t i = 0; i < guard_count; ++i) {
      if (storage_[i].value != guard_value) return false;
      if (storage_[storage_.size() - 1 - i].value != guard_value) return false;
    }
    return true;
  }

  std::vector<uint32_t> values() const {
    std::vector<uint32_t> out(size());
    for (size_t i = 0; i < size(); ++i) out[i] = data()[i].value;
    return out;
  }

 private:
  std::vector<PXDATA> storage_;
};

}  // namespace kvrn::test
