// SPDX-License-Identifier: MIT
#include "KVRNimage/stretch/cross_kernel.h"

namespace kvrn::stretch {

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
  if (p.k + p.k > p.w) p.k = p.w * 0.5f;
  p.d = p.w - (p.k + p.k);
  return p;
}

AxisWeights axis_weights(const AxisProfile& p, float f) {
  // The two halves of the pixel are not mirror images: the near factor J is
  // 0.25 + a/2 in the lower half and 0.5 - a/2 in the upper one.
  const bool lower = f < 0.5f;
  float a;
  float j;
  if (lower) {
    a = 0.5f - f;
    j = a * 0.5f + 0.25f;
  } else {
    a = f - 0.5f;
    j = (0.5f - a) * 0.5f + 0.25f;
  }
  const float i = 0.5f - j;
  const float t = (a + a) * p.k;
  const float centre = ((p.w - t) * 0.5f) * 0.5f;
  const float near_weight = (t + p.d) * j;
  const float opposite = i * p.c;
  const float distant = (0.0f < i && i <= 0.25f) ? (0.25f - i) * p.c : 0.0f;
  if (lower) return {near_weight, centre, opposite, distant, -2};
  return {opposite, centre, near_weight, distant, +2};
}

AxisSample axis_sample(int index, float scale, int source_size) {
  const float s = (static_cast<float>(index) + 0.5f) * scale;
  const int whole = static_cast<int>(s);
  // The fraction belongs to the position as computed, also when the index
  // is pulled back onto the last source pixel.
  const float fraction = s - static_cast<float>(whole);
  return {whole < source_size ? whole : source_size - 1, fraction};
}

PXDATA combine_cross_terms(const PXDATA (&taps)[12], const AxisWeights& h, const AxisWeights& v) {
  const float weights[12] = {
      h.minus,           h.centre,         h.plus,           h.distant,
      v.centre,          v.minus,          v.plus,           v.distant,
      v.minus * h.minus, v.plus * h.minus, v.minus * h.plus, v.plus * h.plus,
  };
  float total = weights[0];
  float sums[3];
  for (int ch = 0; ch < 3; ++ch) sums[ch] = static_cast<float>(taps[0].bytes[ch]) * weights[0];
  for (int term = 1; term < 12; ++term) {
    total = total + weights[term];
    for (int ch = 0; ch < 3; ++ch) {
      sums[ch] = sums[ch] + static_cast<float>(taps[term].bytes[ch]) * weights[term];
    }
  }
  const auto channel = [&](int ch) {
    return static_cast<uint32_t>(static_cast<int>(sums[ch] / total));
  };
  return PXDATA{channel(0) | channel(1) << 8 | channel(2) << 16};
}

PXDATA sample_cross_kernel(const SourceRows& source, int srcWidth, int srcHeight,
                         const AxisProfile& horizontal, const AxisProfile& vertical, int rx,
                         float fx, int ry, float fy) {
  const AxisWeights h = axis_weights(horizontal, fx);
  const AxisWeights v = axis_weights(vertical, fy);
  const auto at = [&](int column, int row) { return source.row(row)[column]; };
  const auto straight = [&](int dx, int dy) {
    return at(clamp_index(rx + dx, srcWidth), clamp_index(ry + dy, srcHeight));
  };
  const PXDATA centre = at(rx, ry);
  const PXDATA left = straight(-1, 0);
  const PXDATA right = straight(+1, 0);
  const bool first_column = rx == 0;
  const bool last_column = rx == srcWidth - 1;
  const bool first_row = ry == 0;
  const bool last_row = ry == srcHeight - 1;
  // The right-hand corners fall back to the left neighbour at the right edge,
  // and the lower right one on the last row too.
  const PXDATA up_left = first_column ? centre : first_row ? left : at(rx - 1, ry - 1);
  const PXDATA down_left = first_column ? centre : last_row ? left : at(rx - 1, ry + 1);
  const PXDATA up_right = last_column ? left : first_row ? right : at(rx + 1, ry - 1);
  const PXDATA down_right = last_column || last_row ? left : at(rx + 1, ry + 1);
  const PXDATA taps[12] = {
      left,    centre,          right,           straight(h.distant_step, 0),
      centre,  straight(0, -1), straight(0, +1), straight(0, v.distant_step),
      up_left, down_left,       up_right,        down_right,
  };
  return combine_cross_terms(taps, h, v);
}

}  // namespace kvrn::stretch
