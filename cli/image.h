// A picture as the library's exports see it: 32-bit PXDATA pixels (blue,
// green, red, reserved byte), rows bottom-up like the library's own bitmaps,
// so memory row 0 is the picture's bottom row. Buffers, DIB sections and
// scan-line transfers then all agree without flipping.
#pragma once

#include <cstddef>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::cli {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<PXDATA> pixels;  // width * height, bottom-up rows
  bool alpha = false;          // the reserved bytes hold the PNG's alpha channel

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}

  PXDATA* memory_row(int row) { return pixels.data() + static_cast<size_t>(row) * width; }
  // Pixel (x, y) with y counted from the picture's top, as a PNG counts rows.
  PXDATA& at(int x, int y) { return memory_row(height - 1 - y)[x]; }
  const PXDATA& at(int x, int y) const {
    return pixels[static_cast<size_t>(height - 1 - y) * width + x];
  }
};

}  // namespace kvrn::cli
