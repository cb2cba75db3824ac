// SPDX-License-Identifier: MIT
// The walks shared by each pair of exports: the area or run they cover, and
// the empty-area return, for either rule.
#pragma once

#include <cstddef>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels::inline KVRN_TARGET_NS {

// Rows endRow - height .. endRow - 1 of a buffer whose rows lie `stride`
// pixels apart, each from column 0. Offsets are pointer-sized: in a 64-bit
// build a large buffer would overflow int arithmetic.
struct AreaRows {
  PXDATA* first;
  ptrdiff_t stride;
  PXDATA* row(int j) const { return first + j * stride; }
};

inline AreaRows area_rows(PXDATA* buffer, int height, int stride, int endRow) {
  return {buffer + (ptrdiff_t{endRow} - height) * stride, stride};
}

// The pixels an area of `height` rows of `width` covers (0 if empty). A
// rule's setup is told it, so that it may choose how much set-up pays
// (plain_lookup.h).
inline size_t area_pixels(int width, int height) {
  return width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
}

template <class Rule>
void fill_area(PXDATA* pixels, int width, int height, int stride, int endRow, int level,
               unsigned long color) {
  const typename Rule::Blend blend = Rule::setup(level, color, area_pixels(width, height));
  if (width <= 0 || height <= 0) return;
  const AreaRows rows = area_rows(pixels, height, stride, endRow);
  for (int j = 0; j < height; ++j) Rule::run(rows.row(j), rows.row(j), size_t(width), blend);
}

template <class Rule>
void masked_fill_area(PXDATA* pixels, PXDATA* mask, int width, int height, int stride, int endRow,
                      int maskStride, int maskEndRow, int level, unsigned long markedColor,
                      unsigned long unmarkedColor, int fillUnmarked) {
  const size_t area = area_pixels(width, height);
  const typename Rule::Blend marked = Rule::setup(level, markedColor, area);
  // Unmarked pixels are blended only with fillUnmarked, so only then does
  // their set-up cover the area (the rule's values are made either way).
  const typename Rule::Blend unmarked =
      Rule::setup(level, unmarkedColor, fillUnmarked != 0 ? area : 0);
  if (width <= 0 || height <= 0) return;
  const AreaRows rows = area_rows(pixels, height, stride, endRow);
  const AreaRows mask_rows = area_rows(mask, height, maskStride, maskEndRow);
  for (int j = 0; j < height; ++j)
    Rule::masked_row(rows.row(j), mask_rows.row(j), size_t(width), marked, unmarked,
                     fillUnmarked != 0);
}

template <class Rule>
void blend_run(PXDATA* dest, const PXDATA* src, int count, int level, unsigned long color) {
  const typename Rule::Blend blend = Rule::setup(level, color, area_pixels(count, 1));
  if (count <= 0) return;
  Rule::run(dest, src, size_t(count), blend);
}

}  // namespace kvrn::kernels::KVRN_TARGET_NS
