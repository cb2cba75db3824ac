// SPDX-License-Identifier: MIT
#include "KVRNimage/stretch/surfaces.h"

#include <cstdlib>

namespace kvrn::stretch {

// The record holds a pointer: 24 bytes on 32-bit systems, more on 64-bit
// ones, so its size is always passed as sizeof, never as a number.
static_assert(sizeof(void*) != 4 || sizeof(BITMAP) == 24);

SelectedBitmaps select_bitmaps(HDC srcDC, HDC destDC) {
  SelectedBitmaps b;
  b.source.handle = GetCurrentObject(srcDC, OBJ_BITMAP);
  b.dest.handle = GetCurrentObject(destDC, OBJ_BITMAP);
  b.source.described = GetObjectA(b.source.handle, sizeof(BITMAP), &b.source.info) != 0;
  b.dest.described = GetObjectA(b.dest.handle, sizeof(BITMAP), &b.dest.info) != 0;
  return b;
}

bool holds_32bit_pixels(const SelectedBitmap& bitmap, int width, int height) {
  const BITMAP& info = bitmap.info;
  return bitmap.described && info.bmBitsPixel == 32 && info.bmBits != nullptr &&
         info.bmWidth >= width && std::abs(info.bmHeight) >= height;
}

void copy_picture(HDC destDC, int width, int height, HDC srcDC) {
  if (is_empty_destination(width, height)) return;
  BitBlt(destDC, 0, 0, width, height, srcDC, 0, 0, SRCCOPY);
}

}  // namespace kvrn::stretch
