// SPDX-License-Identifier: MIT
// Row functions of the colour kernels: one blend applied to a run of pixels,
// or to a row under a mask. Each rule has one set, compiled for the best
// instruction set the build allows (see rows_plain.cpp, rows_mmx.cpp); the
// exports only walk the rows of their area.
#pragma once

#include <cstddef>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/blend_rules.h"
#include "KVRNimage/simd/path.h"
#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels {

// dest[i] becomes the blend of src[i], i = 0 .. count - 1. dest may be src
// (an in-place blend); otherwise the runs must not overlap. The plain rule
// keeps byte 3 of dest[i], the MMX rule writes 0 into it.
void plain_run(PXDATA* dest, const PXDATA* src, size_t count, const PlainBlend& blend);
void mmx_run(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend);

// row[i] is blended in place with `marked` where mask[i] is marked, with
// `unmarked` elsewhere when fill_unmarked, and otherwise not written.
void plain_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const PlainBlend& marked,
                      const PlainBlend& unmarked, bool fill_unmarked);
void mmx_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                    const MmxBlend& unmarked, bool fill_unmarked);

// The vector path each rule's rows take in this build.
simd::Path plain_rows_path();
simd::Path mmx_rows_path();

}  // namespace kvrn::kernels

namespace kvrn::kernels::inline KVRN_TARGET_NS {

// The two rules as parameters of the area walks in kernels.h: a rule's blend
// set up once per call, then its row functions.
template <class B, B (*make_blend)(int, unsigned long),
          void (*run_row)(PXDATA*, const PXDATA*, size_t, const B&),
          void (*masked)(PXDATA*, const PXDATA*, size_t, const B&, const B&, bool)>
struct RowRule {
  using Blend = B;
  static Blend setup(int level, unsigned long color, size_t /*pixels*/) {
    return make_blend(level, color);
  }
  static void run(PXDATA* dest, const PXDATA* src, size_t count, const Blend& blend) {
    run_row(dest, src, count, blend);
  }
  static void masked_row(PXDATA* row, const PXDATA* mask, size_t count, const Blend& marked,
                         const Blend& unmarked, bool fill_unmarked) {
    masked(row, mask, count, marked, unmarked, fill_unmarked);
  }
};

using PlainRule = RowRule<PlainBlend, plain_blend, plain_run, plain_masked_row>;
using MmxRule = RowRule<MmxBlend, mmx_blend, mmx_run, mmx_masked_row>;

}  // namespace kvrn::kernels::KVRN_TARGET_NS
