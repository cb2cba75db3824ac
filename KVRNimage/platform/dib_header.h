// SPDX-License-Identifier: MIT
// The header of every section and scan-line transfer the library sets up.
#pragma once

#include "KVRNimage/platform/platform.h"

namespace kvrn {

// 32 bits per pixel, uncompressed, bottom-up: with the positive height, scan
// line 0 and row 0 of the pixel memory are the picture's bottom row. The one
// colour entry after the header is zero.
inline BITMAPINFO bottom_up_32bit_header(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace kvrn
