// SPDX-License-Identifier: MIT
// Pixel memory of the software platform's bitmaps and of the caller's
// scan-line buffers, seen through one view, and the pixel moves between them.
// A pixel travels as a 32-bit value 0xXXRRGGBB; each depth reads and writes
// it by its own rule, so every conversion between depths is the pair of one
// read and one write.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvrn::soft {

// Rows of pixels addressed from the top of the picture: row y begins at
// origin + y * pitch. A bottom-up store has a negative pitch.
struct PixelView {
  uint8_t* origin = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
  int bits = 32;  // 1, 16 (5-5-5), 24 or 32

  uint8_t* row(int y) const { return origin + y * pitch; }
};

// Bytes per scan line at `bits` per pixel, rows padded to `alignment` bytes.
size_t row_bytes(int width, int bits, int alignment);

// A view of `height` rows stored `stride` bytes apart from `memory` on,
// the first stored row at the top (top_down) or at the bottom.
PixelView view_of(void* memory, int width, int height, int bits, size_t stride, bool top_down);

// Colours as the platform turns them into pixels.
uint32_t pixel_of_colorref(uint32_t color);  // 0x00BBGGRR -> 0x00RRGGBB

// A rectangle of `width` x `height` pixels.
struct Block {
  int x, y, width, height;
};

// Copies `block` of `src` to (x, y) of `dest`, converted to the destination's
// depth; the caller has clipped both rectangles. Between 32-bit views whole
// words move, reserved byte included; a 32-bit pixel made from another depth
// has reserved byte 0. Overlapping blocks of one view are copied as if
// through a temporary.
void copy_block(const PixelView& src, Block block, const PixelView& dest, int x, int y);

// Sets every pixel of `block` (clipped by the caller) to `value` 0xXXRRGGBB.
void fill_block(const PixelView& dest, Block block, uint32_t value);

// Reads and writes one pixel, or `count` pixels of row y from column x on,
// in a view's own depth. A pixel read from a depth below 32 bits has
// reserved byte 0.
uint32_t read_pixel(const PixelView& view, int x, int y);
void write_pixel(const PixelView& view, int x, int y, uint32_t value);
void read_row(const PixelView& view, int x, int y, int count, uint32_t* out);
void write_row(const PixelView& view, int x, int y, int count, const uint32_t* values);

}  // namespace kvrn::soft
