// SPDX-License-Identifier: MIT
// The cross-and-corner resampling kernel shared by both stretch exports.
//
// A destination pixel is the weighted mean of twelve terms around the source
// pixel (rx, ry) under its sample point: the centre, its four straight
// neighbours, one distant tap two steps away on the near side of each axis, and
// the four corners. Every weight, position and sum is single precision, one
// rounding per operation, in the order stated here; channels are truncated.
// The fast renderer (cross_render.h) must give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::stretch {

// A tap's row or column held inside a picture `size` long, as every tap of
// the kernel is at the picture's edges.
constexpr int clamp_index(int i, int size) { return i < 0 ? 0 : (i > size - 1 ? size - 1 : i); }

// The shape of one axis's weights, from that axis's scale factor.
struct AxisProfile {
  float w;  // base
  float k;  // slope
  float d;  // offset
  float c;  // spread: 0 on an axis that is not reduced
};

// Factor s = source size / destination size; above 1 means reduction.
AxisProfile make_axis_profile(float s);

// The weights of one axis at one sample fraction.
struct AxisWeights {
  float minus;       // the neighbour one step back
  float centre;      // the pixel under the sample point
  float plus;        // the neighbour one step on
  float distant;     // the distant tap, two steps away on the near side
  int distant_step;  // -2 when the sample lies in the lower half of its pixel, else +2
};
AxisWeights axis_weights(const AxisProfile& profile, float fraction);

// The source pixel under destination pixel `index` along one axis, and the
// sample point's fraction within it.
struct AxisSample {
  int index;
  float fraction;
};
AxisSample axis_sample(int index, float scale, int source_size);

// Source rows as both exports hold them: row r begins at pixel
// (r - first) * width of `pixels` (the whole source from row 0, or a band).
struct SourceRows {
  const PXDATA* pixels;
  int first;
  int width;
  const PXDATA* row(int r) const { return pixels + static_cast<std::ptrdiff_t>(r - first) * width; }
};

// One destination pixel at cell (rx, ry) with fractions (fx, fy). Reads only
// columns 0 .. srcWidth - 1 and rows 0 .. srcHeight - 1; the reserved byte
// of the result is 0.
PXDATA sample_cross_kernel(const SourceRows& source, int srcWidth, int srcHeight,
                         const AxisProfile& horizontal, const AxisProfile& vertical, int rx,
                         float fx, int ry, float fy);

// The truncated weighted mean of the twelve taps, listed in term
// order, with the horizontal and vertical weights.
PXDATA combine_cross_terms(const PXDATA (&taps)[12], const AxisWeights& h, const AxisWeights& v);

}  // namespace kvrn::stretch
