// SPDX-License-Identifier: MIT
// The blur's rule, stated once: the weights drawn from selfWeight, the
// neighbour table at the edges of a buffer, and the arithmetic of one pixel.
// Every path of the buffer blur and of the device-context blur computes
// exactly this; the fast row path in blur_row.cpp is checked against it.
#pragma once

#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::blur {

// The scale on which the weights are given: 40000 stands for the whole.
inline constexpr int32_t weight_scale = 40000;

// centre multiplies a pixel's own channel, neighbour the sum of its eight
// neighbours' channels; centre + 8 * neighbour is 40000 less 0 to 7.
struct Weights {
  int32_t centre;
  int32_t neighbour;
  bool operator==(const Weights&) const = default;
};

// The weights for a selfWeight: its product with 40000 in single precision,
// truncated toward zero, clamped to 40000, then 0 for a negative selfWeight.
// A NaN, or a product too large for an int, acts as 1.0 (the picture is kept).
inline Weights blur_weights(float selfWeight) {
  const float product = selfWeight * 40000.0f;
  int32_t centre;
  if (product < 2147483648.0f && product >= -2147483648.0f)
    centre = static_cast<int32_t>(product);
  else if (product < 0.0f)
    centre = 0;  // below the int range; the negative test below gives 0 anyway
  else
    centre = weight_scale;  // NaN or beyond the int range
  if (centre > weight_scale) centre = weight_scale;
  if (selfWeight < 0.0f) centre = 0;
  return {centre, (weight_scale - centre) / 8};
}

// The eight neighbours of a pixel P, as the table below gives them.
struct Neighbours {
  uint32_t w, e, n, s, nw, ne, sw, se;
};

// One output channel: (centre * P + neighbour * sum) / 40000, truncated. The
// numerator is at most 255 * 40000, so it fits a signed 32-bit integer.
constexpr int32_t blurred_channel(int32_t own, int32_t neighbour_sum, Weights weights) {
  return (weights.centre * own + weights.neighbour * neighbour_sum) / weight_scale;
}

// The new value of pixel P: channels 0-2 blurred, bits 24-31 of P kept.
constexpr uint32_t blurred_pixel(uint32_t p, const Neighbours& n, Weights weights) {
  uint32_t out = p & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    auto channel = [shift](uint32_t v) { return static_cast<int32_t>((v >> shift) & 0xFF); };
    const int32_t sum = channel(n.w) + channel(n.e) + channel(n.n) + channel(n.s) +
                        channel(n.nw) + channel(n.ne) + channel(n.sw) + channel(n.se);
    out |= static_cast<uint32_t>(blurred_channel(channel(p), sum, weights)) << shift;
  }
  return out;
}

// The input values around one row: the row itself, the row before it in
// memory (north, unused on the first row) and the row after it (south,
// unused on the last row).
struct RowInputs {
  const PXDATA* north;
  const PXDATA* row;
  const PXDATA* south;
  bool first_row;
  bool last_row;
};

// The neighbour table for column j of a row `width` pixels wide. Outside the
// buffer a neighbour takes a value from inside it; the column tests come
// before the row tests, and the substitutes are deliberately not mirror
// images: on the last row SE takes W, in the last column NE and SE take W.
inline Neighbours gather_neighbours(const RowInputs& in, int j, int width) {
  const bool first_col = j == 0;
  const bool last_col = j == width - 1;
  const uint32_t p = in.row[j].value;
  Neighbours n;
  n.w = first_col ? p : in.row[j - 1].value;
  n.e = last_col ? p : in.row[j + 1].value;
  n.n = in.first_row ? p : in.north[j].value;
  n.s = in.last_row ? p : in.south[j].value;
  n.nw = first_col ? p : in.first_row ? n.w : in.north[j - 1].value;
  n.sw = first_col ? p : in.last_row ? n.w : in.south[j - 1].value;
  n.ne = last_col ? n.w : in.first_row ? n.e : in.north[j + 1].value;
  n.se = last_col ? n.w : in.last_row ? n.w : in.south[j + 1].value;
  return n;
}

}  // namespace kvrn::blur
