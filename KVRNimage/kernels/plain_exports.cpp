// SPDX-License-Identifier: MIT
// The plain variants: the plain rule, in integer arithmetic. Builds with
// SSE2 (every x86-64 build, the 64-bit DLL included) run the vector rows of
// their instruction-set level; the others look the rule up, and in the
// 32-bit DLL that code uses the base instruction set of any x86 processor.
#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/kernels.h"
#include "KVRNimage/kernels/plain_lookup.h"

namespace {
// Vector rows beat lookups; without them (the base instruction set of 32-bit
// x86) the plain rule is looked up in tables built once per call.
#if defined(KVRN_SIMD_128)
using PlainRule = kvrn::kernels::PlainRule;
#else
using PlainRule = kvrn::kernels::PlainLookupRule;
#endif
}  // namespace

void DrawSemiTrans_subNormal(PXDATA* pixels, int width, int height, int stride, int endRow,
                             int level, unsigned long color) {
  kvrn::kernels::fill_area<PlainRule>(pixels, width, height, stride, endRow, level, color);
}

void DrawSemiTransMJump_subNormal(PXDATA* pixels, PXDATA* mask, int width, int height, int stride,
                                  int endRow, int maskStride, int maskEndRow, int level,
                                  unsigned long markedColor, unsigned long unmarkedColor,
                                  int fillUnmarked) {
  kvrn::kernels::masked_fill_area<PlainRule>(pixels, mask, width, height, stride, endRow,
                                             maskStride, maskEndRow, level, markedColor,
                                             unmarkedColor, fillUnmarked);
}

// Byte 3 of each destination pixel is kept, not copied from the source.
void FeedInNormal(PXDATA* dest, PXDATA* src, int count, int level, unsigned long color) {
  kvrn::kernels::blend_run<PlainRule>(dest, src, count, level, color);
}

void FeedOutNormal(PXDATA* pixels, int count, int level, unsigned long color) {
  kvrn::kernels::blend_run<PlainRule>(pixels, pixels, count, level, color);
}
