// SPDX-License-Identifier: MIT
// The cross-and-corner resampling kernel shared by both stretch exports.
//
// A destination pixel is the weighted mean of twelve terms around the source
// pixel (rx, ry) under its sample point: the centre, its four straight
// neighbours, one distant tap two steps away on the near side of each axis, and
// the four corners. Every weight, position and sum is single precision, one
// rounding per operation, in the order stated here; channels are truncated.
//
// The rules that place a sample, weigh an axis and choose the corner taps are
// stated once, below, as templates over the value type they compute in: one
// pixel's float and int32_t for sample_cross_kernel, or vectors of them, one
// pixel a lane, for the fast renderer (cross_render.h), which so gives the
// same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::stretch {

// The operations the rules below are written in, over values of N 32-bit
// lanes: Lanes<1>, one pixel's float and int32_t, here; the renderer's
// vectors, one pixel a lane, beside it. Each names its float and int types
// and the type of a comparison's result, and computes as the vector
// vocabulary's operations of the same names do; choose(m, a, b) is a where m
// holds, else b.
template <size_t N>
struct Lanes;
// The operations over values of type T, a float or int32_t or a vector of them.
template <class T>
using LanesOf = Lanes<sizeof(T) / sizeof(int32_t)>;

template <>
struct Lanes<1> {
  using Float = float;
  using Int = int32_t;
  using Mask = bool;
  static Float splatf(float v) { return v; }
  static Int splat32(int32_t v) { return v; }
  static Float addf(Float a, Float b) { return a + b; }
  static Float subf(Float a, Float b) { return a - b; }
  static Float mulf(Float a, Float b) { return a * b; }
  static Int add32(Int a, Int b) { return a + b; }
  static Float to_float(Int a) { return static_cast<Float>(a); }
  static Int truncate(Float a) { return static_cast<Int>(a); }
  static Mask lessf(Float a, Float b) { return a < b; }
  static Mask less_equalf(Float a, Float b) { return a <= b; }
  static Mask cmpgt32(Int a, Int b) { return a > b; }
  static Mask cmpeq32(Int a, Int b) { return a == b; }
  static Mask both(Mask a, Mask b) { return a && b; }
  static Float choose(Mask m, Float a, Float b) { return m ? a : b; }
  static Int choose(Mask m, Int a, Int b) { return m ? a : b; }
};

// A tap's row or column held inside a picture `size` long, as every tap of
// the kernel is at the picture's edges.
template <class I>
I clamp_index(I i, I size) {
  using L = LanesOf<I>;
  const I zero = L::splat32(0);
  const I last = L::add32(size, L::splat32(-1));
  return L::choose(L::cmpgt32(zero, i), zero, L::choose(L::cmpgt32(i, last), last, i));
}

// The shape of one axis's weights, from that axis's scale factor.
struct AxisProfile {
  float w;  // base
  float k;  // slope
  float d;  // offset
  float c;  // spread: 0 on an axis that is not reduced
};

// An axis's scale factor s: the source size over the destination size, each
// converted to single precision; above 1 means reduction.
inline float scale_factor(int source_size, int dest_size) {
  return static_cast<float>(source_size) / static_cast<float>(dest_size);
}

// The profile of an axis with factor s.
AxisProfile make_axis_profile(float s);

// The source pixel under destination pixel `index` along one axis, and the
// sample point's fraction within it.
template <class I>
struct AxisSample {
  I index;
  typename LanesOf<I>::Float fraction;
};

template <class I>
AxisSample<I> axis_sample(I index, float scale, int source_size) {
  using L = LanesOf<I>;
  const auto s = L::mulf(L::addf(L::to_float(index), L::splatf(0.5f)), L::splatf(scale));
  const I whole = L::truncate(s);
  // The fraction belongs to the position as computed, also when the index
  // is pulled back onto the last source pixel.
  const auto fraction = L::subf(s, L::to_float(whole));
  const I last = L::splat32(source_size - 1);
  return {L::choose(L::cmpgt32(whole, last), last, whole), fraction};
}

// The weights of one axis at one sample fraction.
template <class F>
struct AxisWeights {
  F minus;    // the neighbour one step back
  F centre;   // the pixel under the sample point
  F plus;     // the neighbour one step on
  F distant;  // the distant tap, two steps away on the near side
  // The near side: -1 where the sample lies in the lower half of its pixel,
  // else +1.
  typename LanesOf<F>::Int near_side;
};

template <class F>
AxisWeights<F> axis_weights(const AxisProfile& p, F f) {
  using L = LanesOf<F>;
  const F half = L::splatf(0.5f);
  const F quarter = L::splatf(0.25f);
  const F c = L::splatf(p.c);
  // The two halves of the pixel are not mirror images: the near factor J is
  // 0.25 + a/2 in the lower half and 0.5 - a/2 in the upper one. Both are
  // computed, and one chosen.
  const auto lower = L::lessf(f, half);
  const F a = L::choose(lower, L::subf(half, f), L::subf(f, half));
  const F j = L::choose(lower, L::addf(L::mulf(a, half), quarter),
                        L::addf(L::mulf(L::subf(half, a), half), quarter));
  const F i = L::subf(half, j);
  const F t = L::mulf(L::addf(a, a), L::splatf(p.k));
  const F centre = L::mulf(L::mulf(L::subf(L::splatf(p.w), t), half), half);
  const F near_weight = L::mulf(L::addf(t, L::splatf(p.d)), j);
  const F opposite = L::mulf(i, c);
  const auto has_distant = L::both(L::lessf(L::splatf(0.0f), i), L::less_equalf(i, quarter));
  const F distant = L::choose(has_distant, L::mulf(L::subf(quarter, i), c), L::splatf(0.0f));
  return {L::choose(lower, near_weight, opposite), centre, L::choose(lower, opposite, near_weight),
          distant, L::choose(lower, L::splat32(-1), L::splat32(+1))};
}

// The columns of a pixel's taps, from its centre column, as the picture's
// left and right edges change them. The straight neighbours are clamped. The
// left-hand corners take the left neighbour's column; in the first column,
// where that is the centre's, their row is the centre row too, so they are
// the centre. The right-hand corners take the next column, but in the last
// column the left neighbour's and the centre row: they are the left
// neighbour. The lower right one is the left neighbour on the last row as
// well (lower_right_column). Elsewhere a corner's row is the one above or
// below, clamped, so that on row 0 the upper left corner is the left
// neighbour and the upper right one the right neighbour.
template <class I>
struct TapColumns {
  I left;
  I right;
  I right_corners;  // the right-hand corners' column
  // The first and the last column, where the left-hand and the right-hand
  // corners take the centre row.
  typename LanesOf<I>::Mask first;
  typename LanesOf<I>::Mask last;
};

template <class I>
TapColumns<I> tap_columns(I centre, I last_column) {
  using L = LanesOf<I>;
  const auto first = L::cmpeq32(centre, L::splat32(0));
  const auto last = L::cmpeq32(centre, last_column);
  const I left = L::choose(first, centre, L::add32(centre, L::splat32(-1)));
  const I next = L::add32(centre, L::splat32(+1));
  return {left, L::choose(last, centre, next), L::choose(last, left, next), first, last};
}

// One of two values by a condition that holds for every lane alike (one of
// the row's, say): a where `first` holds, else b. A type of column may give
// a pick of its own beside it, which the rules then take.
template <class T>
T pick(bool first, T a, T b) {
  return first ? a : b;
}

// The lower right corner's column: the right-hand corners' one, or on the
// last row the left neighbour's.
template <class Column>
Column lower_right_column(bool last_row, Column left, Column right_corners) {
  return pick(last_row, left, right_corners);
}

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
PXDATA combine_cross_terms(const PXDATA (&taps)[12], const AxisWeights<float>& h,
                           const AxisWeights<float>& v);

}  // namespace kvrn::stretch
