// SPDX-License-Identifier: MIT
// The MMX variants: weights on a scale of 128, byte 3 written as 0. Each one
// empties the MMX state on every way out, the early return included.
#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/kernels.h"
#include "KVRNimage/kernels/mmx_state.h"

using kvrn::kernels::MmxRule;
using kvrn::kernels::MmxStateGuard;

// Blends rows endRow - height to endRow - 1 in place. At level 50 the weight is 64, so a byte of
// 200 under a colour byte of 100 becomes 100 + 50 = 150.
void DrawSemiTrans_subMMX(PXDATA* pixels, int width, int height, int stride, int endRow, int level,
                          unsigned long color) {
  // Must be named: an unnamed temporary would run EMMS before the blend, not after it.
  const MmxStateGuard guard;
  kvrn::kernels::fill_area<MmxRule>(pixels, width, height, stride, endRow, level, color);
}

// The mask has its own stride and end row; with fillUnmarked zero, unmarked pixels keep even byte
// 3.
void DrawSemiTransMJump_subMMX(PXDATA* pixels, PXDATA* mask, int width, int height, int stride,
                               int endRow, int maskStride, int maskEndRow, int level,
                               unsigned long markedColor, unsigned long unmarkedColor,
                               int fillUnmarked) {
  const MmxStateGuard guard;
  kvrn::kernels::masked_fill_area<MmxRule>(pixels, mask, width, height, stride, endRow, maskStride,
                                           maskEndRow, level, markedColor, unmarkedColor,
                                           fillUnmarked);
}

// dest may equal src but must not partly overlap it; a count of zero or less writes nothing.
void FeedInMMX(PXDATA* dest, PXDATA* src, int count, int level, unsigned long color) {
  const MmxStateGuard guard;
  kvrn::kernels::blend_run<MmxRule>(dest, src, count, level, color);
}

// Same blend as FeedInMMX, with the run as its own source.
void FeedOutMMX(PXDATA* pixels, int count, int level, unsigned long color) {
  const MmxStateGuard guard;
  kvrn::kernels::blend_run<MmxRule>(pixels, pixels, count, level, color);
}
