// SPDX-License-Identifier: MIT
// Rows under a mask with no branch on each mask pixel, for the rows that have
// no vector stores of single lanes: the 32-bit DLL's plain rule by lookup and
// its MMX rule, both in the base instruction set (no conditional move).
//
// A mask whose marks change from pixel to pixel defeats any branch on them:
// half marked at random, a branch per pixel mispredicts every other pixel
// (34 times memcpy where 16-pixel squares took 5). So the marks are used as
// numbers instead:
// - Filling the marked pixels only, the marked pixels' columns are listed
//   first, then blended (each_marked_chunk).
// - Filling both kinds, each pixel takes the set-up of its colour, chosen by
//   masking its address with the mark (choose).
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/blend_rules.h"
#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels::inline KVRN_TARGET_NS {

// All ones for a marked mask pixel (byte 2 not zero), 0 for another.
inline uintptr_t mark_choice(uint32_t mask_pixel) {
  uintptr_t choice = uintptr_t(0) - uintptr_t(is_marked(mask_pixel));
  // Hidden from the compiler, which would otherwise see a condition in it and
  // might branch on it again.
  asm("" : "+r"(choice));
  return choice;
}

// `marked` where the choice is all ones, `other` where it is 0.
template <class T>
T* choose(uintptr_t choice, T* marked, T* other) {
  const auto a = reinterpret_cast<uintptr_t>(marked), b = reinterpret_cast<uintptr_t>(other);
  return reinterpret_cast<T*>(b ^ ((a ^ b) & choice));
}

inline constexpr size_t group_pixels = 8;
inline constexpr size_t chunk_pixels = 256;

// Calls blend(marked, n) for the pixels of each chunk of 256 of the row,
// where marked[0 .. n - 1] are the columns of its marked pixels in
// increasing order. Each mask pixel is read; a group of eight with no mark
// is skipped on one test, and in the others every pixel's column is written
// to the list while the list's length grows by its mark alone (a compare
// and a subtract with borrow, no branch). So only marked pixels are ever
// read or written, and marks that change at every pixel cost two or three
// operations a pixel more than blending the marked pixels. Measured in the
// 32-bit DLL at 1920 x 1080, marked only, a random half-marked mask against
// 16-pixel squares: 1.23 (plain) and 1.25 (MMX). Groups of four took 1.35
// and 1.45; choosing each pixel's address by its mark, and blending
// stand-ins for the unmarked pixels, 1.8 and 1.9; a branch per pixel, 7 and
// 11.
template <class Blend>
void each_marked_chunk(const PXDATA* mask, size_t count, Blend&& blend) {
  uint32_t marked[chunk_pixels];
  for (size_t start = 0; start < count; start += chunk_pixels) {
    const size_t end = count - start < chunk_pixels ? count : start + chunk_pixels;
    size_t n = 0, i = start;
    for (; i + group_pixels <= end; i += group_pixels) {
      uint32_t any = 0;
      for (size_t k = i; k < i + group_pixels; ++k) any |= mask[k].value;
      if (!is_marked(any)) continue;
      for (size_t k = i; k < i + group_pixels; ++k) {
        marked[n] = uint32_t(k);
        n += mask[k].bytes[2] != 0;
      }
    }
    for (; i < end; ++i) {
      marked[n] = uint32_t(i);
      n += mask[i].bytes[2] != 0;
    }
    blend(static_cast<const uint32_t*>(marked), n);
  }
}

}  // namespace kvrn::kernels::KVRN_TARGET_NS
