// SPDX-License-Identifier: MIT
// What both stretch exports need to know of the two device contexts' bitmaps.
#pragma once

#include "KVRNimage/platform/platform.h"

namespace kvrn::stretch {

// The bitmap selected into a device context, and its description.
struct SelectedBitmap {
  HGDIOBJ handle = nullptr;
  BITMAP info{};
  bool described = false;
};

struct SelectedBitmaps {
  SelectedBitmap source;
  SelectedBitmap dest;
};

// Takes the bitmap selected into each context, source first, then reads both
// descriptions, source first.
SelectedBitmaps select_bitmaps(HDC srcDC, HDC destDC);

// A 32-bit bitmap with addressable pixel memory of at least width x height.
bool holds_32bit_pixels(const SelectedBitmap& bitmap, int width, int height);

// A destination of zero or negative width or height gets nothing drawn: the
// platform's transfers would draw a mirrored strip for a negative size.
constexpr bool is_empty_destination(int width, int height) { return width <= 0 || height <= 0; }

// The equal-size path of both stretches: one plain copy of the picture.
void copy_picture(HDC destDC, int width, int height, HDC srcDC);

}  // namespace kvrn::stretch
