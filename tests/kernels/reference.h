// SPDX-License-Identifier: MIT
// The exports of each shape beside the blend rule each must compute.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/kernels/blend_reference.h"

namespace kvrn::test {

// One variant of each export shape, with the rule it must compute.
using FillFn = void (*)(PXDATA*, int, int, int, int, int, unsigned long);
using MaskedFillFn = void (*)(PXDATA*, PXDATA*, int, int, int, int, int, int, int, unsigned long,
                              unsigned long, int);
using FeedInFn = void (*)(PXDATA*, PXDATA*, int, int, unsigned long);
using FeedOutFn = void (*)(PXDATA*, int, int, unsigned long);

struct Variant {
  const char* name;
  bool mmx;
  FillFn fill;
  MaskedFillFn masked_fill;
  FeedInFn feed_in;
  FeedOutFn feed_out;

  // The pixel that overwrites `old_word` when `pixel` is blended.
  uint32_t expect(uint32_t pixel, uint32_t old_word, int level, unsigned long color) const {
    return mmx ? mmx_reference(pixel, level, color)
               : plain_reference(pixel, old_word, level, color);
  }
};

inline const Variant plain_variant{"plain", false, &DrawSemiTrans_subNormal,
                                   &DrawSemiTransMJump_subNormal, &FeedInNormal, &FeedOutNormal};
inline const Variant mmx_variant{"mmx", true, &DrawSemiTrans_subMMX, &DrawSemiTransMJump_subMMX,
                                 &FeedInMMX, &FeedOutMMX};

inline void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

inline std::string variant_name(const testing::TestParamInfo<Variant>& info) {
  return info.param.name;
}

}  // namespace kvrn::test
