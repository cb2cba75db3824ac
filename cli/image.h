// SPDX-License-Identifier: MIT
// A picture as the library's exports see it: 32-bit PXDATA pixels (blue,
// green, red, reserved byte), rows bottom-up like the library's own bitmaps,
// so memory row 0 is the picture's bottom row. Buffers, DIB sections and
// scan-line transfers then all agree without flipping.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::cli {

// An allocator whose elements, made without a value, are left unwritten, so
// that a large picture's pages are committed only once pixels are written.
template <typename T>
struct UnwrittenAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  template <typename U>
  void construct(U* element) {
    ::new (static_cast<void*>(element)) U;
  }
  template <typename U, typename... Args>
  void construct(U* element, Args&&... args) {
    std::allocator_traits<std::allocator<T>>::construct(*this, element,
                                                        std::forward<Args>(args)...);
  }
};

struct Image {
  using Pixels = std::vector<PXDATA, UnwrittenAllocator<PXDATA>>;

  int width = 0;
  int height = 0;
  Pixels pixels;       // width * height, bottom-up rows
  bool alpha = false;  // the reserved bytes hold the PNG's alpha channel

  struct Uninitialised {};
  static constexpr Uninitialised uninitialised{};

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, PXDATA{}) {}
  // Every pixel to be written before it is read.
  Image(int w, int h, Uninitialised) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}

  PXDATA* memory_row(int row) { return pixels.data() + static_cast<size_t>(row) * width; }
  // Pixel (x, y) with y counted from the picture's top, as a PNG counts rows.
  PXDATA& at(int x, int y) { return memory_row(height - 1 - y)[x]; }
  const PXDATA& at(int x, int y) const {
    return pixels[static_cast<size_t>(height - 1 - y) * width + x];
  }
};

}  // namespace kvrn::cli
