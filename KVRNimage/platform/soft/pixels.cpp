// SPDX-License-Identifier: MIT
#include "KVRNimage/platform/soft/pixels.h"

#include <cstring>
#include <vector>

namespace kvrn::soft {
namespace {

// A 5-bit channel widened to 8 bits so that 0 stays 0 and 31 becomes 255.
constexpr uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }

// Monochrome pixels: a set bit is the background colour (white), a clear one
// the text colour (black), the memory device context's defaults; a colour
// becomes a set bit only when it is the background colour.
constexpr uint32_t mono_white = 0x00FFFFFF;

// The last branch serves 1-bit rows. Except at 32 bits, where the stored word comes back whole,
// the top byte of the result is 0.
template <int Bits>
uint32_t read_one(const uint8_t* row, int x) {
  if constexpr (Bits == 32) {
    uint32_t value;
    // Copying bytes puts no demand on the row's alignment, which a plain 32-bit load would.
    std::memcpy(&value, row + 4 * static_cast<size_t>(x), 4);
    return value;
  } else if constexpr (Bits == 24) {
    const uint8_t* p = row + 3 * static_cast<size_t>(x);
    return p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16);
  } else if constexpr (Bits == 16) {
    const uint8_t* p = row + 2 * static_cast<size_t>(x);
    uint32_t v = p[0] | (p[1] << 8);
    // Blue is in the low five bits, then green, then red; bit 15 is ignored. For example 0x7C00
    // has red 31 and gives 0x00FF0000.
    return widen5(v & 31) | (widen5((v >> 5) & 31) << 8) | (widen5((v >> 10) & 31) << 16);
  } else {
    // The leftmost pixel is the highest bit of its byte: x = 10 is bit 5 of byte 1.
    return (row[x >> 3] >> (7 - (x & 7))) & 1 ? mono_white : 0;
  }
}

template <int Bits>
void write_one(uint8_t* row, int x, uint32_t value) {
  if constexpr (Bits == 32) {
    std::memcpy(row + 4 * static_cast<size_t>(x), &value, 4);
  } else if constexpr (Bits == 24) {
    uint8_t* p = row + 3 * static_cast<size_t>(x);
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
  } else if constexpr (Bits == 16) {
    // Keeps the top five bits of each channel without rounding: 0x00FF8007 gives red 31, green 16
    // and blue 0, stored as 0x7E00. A value widened by read_one returns to the same five bits.
    uint32_t b = (value >> 3) & 31, g = (value >> 11) & 31, r = (value >> 19) & 31;
    uint32_t v = b | (g << 5) | (r << 10);
    uint8_t* p = row + 2 * static_cast<size_t>(x);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  } else {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    // The reserved byte takes no part in the comparison. Either branch changes one bit only, so
    // the other seven pixels of the byte keep their values.
    if ((value & mono_white) == mono_white) {
      row[x >> 3] |= mask;
    } else {
      row[x >> 3] &= static_cast<uint8_t>(~mask);
    }
  }
}

// Runs `apply.template operator()<Bits>()` for a view's depth, so that the
// loops inside are compiled once per depth.
template <typename Apply>
void for_depth(int bits, Apply apply) {
  switch (bits) {
    case 32: apply.template operator()<32>(); break;
    case 24: apply.template operator()<24>(); break;
    case 16: apply.template operator()<16>(); break;
    // Any depth not listed is handled as monochrome, so a view must carry one of the four depths.
    default: apply.template operator()<1>(); break;
  }
}

// Only the start and the pitch are compared, so copy_block recognises an overlap just between
// views that address their rows identically.
bool same_memory(const PixelView& a, const PixelView& b) {
  return a.origin == b.origin && a.pitch == b.pitch;
}

}  // namespace

size_t row_bytes(int width, int bits, int alignment) {
  // Widened before multiplying, so the product is not limited to the range of int. A width of 3 at
  // 24 bits is 72 bits, which rounds up to three 32-bit units, or 12 bytes, at alignment 4.
  size_t bits_per_row = static_cast<size_t>(width) * static_cast<size_t>(bits);
  size_t align_bits = static_cast<size_t>(alignment) * 8;
  return (bits_per_row + align_bits - 1) / align_bits * static_cast<size_t>(alignment);
}

PixelView view_of(void* memory, int width, int height, int bits, size_t stride, bool top_down) {
  auto* bytes = static_cast<uint8_t*>(memory);
  auto pitch = static_cast<ptrdiff_t>(stride);
  // With no rows, the bottom-up formula would place the origin one row before the memory.
  if (top_down || height == 0) return {bytes, pitch, width, height, bits};
  // Three rows of 8 bytes give an origin at byte 16 and a pitch of -8, so row 2 of the picture is
  // the first stored row.
  return {bytes + (height - 1) * pitch, -pitch, width, height, bits};
}

uint32_t pixel_of_colorref(uint32_t color) {
  // Swaps the outer two channels and drops the top byte: 0x00112233 becomes 0x00332211.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

uint32_t read_pixel(const PixelView& view, int x, int y) {
  uint32_t value = 0;
  for_depth(view.bits, [&]<int Bits>() { value = read_one<Bits>(view.row(y), x); });
  return value;
}

void write_pixel(const PixelView& view, int x, int y, uint32_t value) {
  for_depth(view.bits, [&]<int Bits>() { write_one<Bits>(view.row(y), x, value); });
}

void read_row(const PixelView& view, int x, int y, int count, uint32_t* out) {
  // The depth is chosen once for the whole run, where read_pixel chooses it again for each pixel.
  for_depth(view.bits, [&]<int Bits>() {
    const uint8_t* row = view.row(y);
    for (int i = 0; i < count; ++i) out[i] = read_one<Bits>(row, x + i);
  });
}

void write_row(const PixelView& view, int x, int y, int count, const uint32_t* values) {
  for_depth(view.bits, [&]<int Bits>() {
    uint8_t* row = view.row(y);
    for (int i = 0; i < count; ++i) write_one<Bits>(row, x + i, values[i]);
  });
}

void copy_block(const PixelView& src, Block block, const PixelView& dest, int x, int y) {
  if (block.width <= 0 || block.height <= 0) return;
  // Rows go in the order that never overwrites a source row before it is read.
  const bool upward = same_memory(src, dest) && y > block.y;
  // Monochrome is left out because its columns may begin inside a byte, which a byte move cannot
  // shift.
  if (src.bits == dest.bits && src.bits % 8 == 0) {
    const size_t bytes = static_cast<size_t>(block.width) * static_cast<size_t>(src.bits / 8);
    const size_t src_offset = static_cast<size_t>(block.x) * static_cast<size_t>(src.bits / 8);
    const size_t dest_offset = static_cast<size_t>(x) * static_cast<size_t>(dest.bits / 8);
    for (int i = 0; i < block.height; ++i) {
      // Moving rows 0 to 2 down by one writes row 3 first, then 2, then 1, so each source row is
      // read before it is replaced. When the rows stay level, memmove deals with the overlap
      // inside a row.
      int r = upward ? block.height - 1 - i : i;
      std::memmove(dest.row(y + r) + dest_offset, src.row(block.y + r) + src_offset, bytes);
    }
    return;
  }
  if (same_memory(src, dest)) {
    // A monochrome block onto itself: each row goes through 32-bit values,
    // so that it may overlap itself.
    std::vector<uint32_t> line(static_cast<size_t>(block.width));
    for (int i = 0; i < block.height; ++i) {
      int r = upward ? block.height - 1 - i : i;
      read_row(src, block.x, block.y + r, block.width, line.data());
      write_row(dest, x, y + r, block.width, line.data());
    }
    return;
  }
  // Different memory: one loop per pair of depths.
  for_depth(src.bits, [&]<int From>() {
    // Of the pairs with equal depths only monochrome to monochrome gets this far, since the others
    // were moved as bytes above.
    for_depth(dest.bits, [&]<int To>() {
      for (int r = 0; r < block.height; ++r) {
        const uint8_t* from = src.row(block.y + r);
        uint8_t* to = dest.row(y + r);
        for (int c = 0; c < block.width; ++c)
          write_one<To>(to, x + c, read_one<From>(from, block.x + c));
      }
    });
  });
}

void fill_block(const PixelView& dest, Block block, uint32_t value) {
  // A width or height of zero or less leaves the loops without a pass, so nothing is written.
  for (int r = block.y; r < block.y + block.height; ++r) {
    if (dest.bits == 32) {
      // Stores whole words, reserved byte included, and so needs rows aligned for 32-bit access.
      auto* words = reinterpret_cast<uint32_t*>(dest.row(r)) + block.x;
      for (int c = 0; c < block.width; ++c) words[c] = value;
    } else {
      // Each depth reduces the value by its own rule, so on a monochrome view any colour but white
      // clears the bits.
      for (int c = block.x; c < block.x + block.width; ++c) write_pixel(dest, c, r, value);
    }
  }
}

}  // namespace kvrn::soft
