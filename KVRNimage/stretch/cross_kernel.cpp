// SPDX-License-Identifier: MIT
#include "KVRNimage/stretch/cross_kernel.h"

namespace kvrn::stretch {

// Splits on whether the axis is reduced. A factor of 2 gives c = 1, w = 1, k = 0 and d = 1; a
// factor of 1 gives c = 0, w = 3, k = 1.5 and d = 0.
AxisProfile make_axis_profile(float s) {
  AxisProfile p{};
  if (1.0f < s) {
    const float r = 1.0f / s;
    p.c = 1.5f - r;
    p.w = r + r;
  } else {
    p.w = 3.0f;
    p.c = 0.0f;
  }
  p.k = p.w - 1.0f;
  // Takes effect only when w exceeds 2, so only on an axis that is not reduced, where it lowers k
  // from 2 to 1.5 and keeps d from going negative.
  if (p.k + p.k > p.w) p.k = p.w * 0.5f;
  p.d = p.w - (p.k + p.k);
  return p;
}

PXDATA combine_cross_terms(const PXDATA (&taps)[12], const AxisWeights<float>& h,
                           const AxisWeights<float>& v) {
  // Must stay in step with the taps array in sample_cross_kernel; the centre has one term per
  // axis.
  const float weights[12] = {
      h.minus,           h.centre,         h.plus,           h.distant,
      v.centre,          v.minus,          v.plus,           v.distant,
      v.minus * h.minus, v.plus * h.minus, v.minus * h.plus, v.plus * h.plus,
  };
  float total = weights[0];
  float sums[3];
  for (int ch = 0; ch < 3; ++ch) sums[ch] = static_cast<float>(taps[0].bytes[ch]) * weights[0];
  // Float addition is not associative, so reordering terms can change a truncated channel.
  for (int term = 1; term < 12; ++term) {
    total = total + weights[term];
    for (int ch = 0; ch < 3; ++ch) {
      sums[ch] = sums[ch] + static_cast<float>(taps[term].bytes[ch]) * weights[term];
    }
  }
  const auto channel = [&](int ch) {
    // The weights do not sum to 1, hence the division. At factor 1 and fraction 0.5 only the two
    // centre terms of 0.75 remain, and dividing by 1.5 returns the pixel unchanged.
    return static_cast<uint32_t>(static_cast<int>(sums[ch] / total));
  };
  return PXDATA{channel(0) | channel(1) << 8 | channel(2) << 16};
}

// The source must hold rows ry - 2 to ry + 2, as clamped to the picture.
PXDATA sample_cross_kernel(const SourceRows& source, int srcWidth, int srcHeight,
                           const AxisProfile& horizontal, const AxisProfile& vertical, int rx,
                           float fx, int ry, float fy) {
  const AxisWeights<float> h = axis_weights(horizontal, fx);
  const AxisWeights<float> v = axis_weights(vertical, fy);
  // Does no bounds check, so coordinates must already be clamped.
  const auto at = [&](int column, int row) { return source.row(row)[column]; };
  const auto straight = [&](int dx, int dy) {
    return at(clamp_index(rx + dx, srcWidth), clamp_index(ry + dy, srcHeight));
  };
  const TapColumns<int32_t> c = tap_columns(rx, srcWidth - 1);
  const int up = clamp_index(ry - 1, srcHeight);
  const int down = clamp_index(ry + 1, srcHeight);
  const PXDATA centre = at(rx, ry);
  const PXDATA left = at(c.left, ry);
  const int lower_right = lower_right_column(ry == srcHeight - 1, c.left, c.right_corners);
  const PXDATA taps[12] = {
      // The row's taps, the column's, then the corners.
      left,
      centre,
      at(c.right, ry),
      straight(2 * h.near_side, 0),
      centre,
      at(rx, up),
      at(rx, down),
      straight(0, 2 * v.near_side),
      at(c.left, c.first ? ry : up),
      at(c.left, c.first ? ry : down),
      at(c.right_corners, c.last ? ry : up),
      at(lower_right, c.last ? ry : down),
  };
  return combine_cross_terms(taps, h, v);
}

}  // namespace kvrn::stretch
