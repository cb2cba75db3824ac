// SPDX-License-Identifier: MIT
// Rows under a mask with no branch on each mask pixel, for the rows that have
// no vector stores of single lanes: the 32-bit DLL's plain rule by lookup and
// its MMX rule, both in the base instruction set (no conditional move).
//
// A mask whose marks change from pixel to pixel defeats any branch on them:
// half marked at random, a branch per pixel mispredicts every other pixel
// (34 times memcpy where 16-pixel squares take 5). So the marks choose by
// arithmetic instead:
// - Filling the marked pixels only, the row goes in groups of four. A group
//   with no mark is skipped on one test, so its pixels cost that test only.
//   In any other group each pixel reads either itself or a spare word, and
//   writes either itself or another spare word, the addresses chosen by
//   masking with the mark: an unmarked pixel is neither read nor written.
//   The spare word read is never written, so the unmarked pixels of
//   successive groups do not wait on each other's stores.
// - Filling both kinds, each pixel takes the set-up of its colour, chosen in
//   the same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/blend_rules.h"

namespace kvrn::kernels {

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

inline constexpr size_t group_pixels = 4;

// Where one pixel of a group is read from and written to.
struct PixelAddresses {
  const uint32_t* from;
  uint32_t* to;
};

// A group of four pixels of which at least one is marked. Its pixel k is
// read from and written to the pixel itself where marked, else the spare
// words: an unmarked pixel reads spare[0], which stays 0, and writes
// spare[1], which is never read. The addresses are offsets from the spare
// words masked with the mark, a handful of integer operations and no branch.
class MarkedGroup {
 public:
  MarkedGroup(PXDATA* pixels, const PXDATA* mask, uintptr_t spare)
      : offset_(reinterpret_cast<uintptr_t>(pixels) - spare), mask_(mask), spare_(spare) {}

  PixelAddresses operator[](size_t k) const {
    const uintptr_t choice = mark_choice(mask_[k].value);
    const uintptr_t from = (offset_ + k * sizeof(PXDATA)) & choice;
    // choice + 1 is 0 for a marked pixel, 1 for another.
    const uintptr_t to = from + (choice + 1) * sizeof(uint32_t);
    return {reinterpret_cast<const uint32_t*>(spare_ + from),
            reinterpret_cast<uint32_t*>(spare_ + to)};
  }

 private:
  uintptr_t offset_;
  const PXDATA* mask_;
  uintptr_t spare_;
};

// Calls blend(group) for every group of four pixels of the row that has a
// mark; blend writes to group[k].to the blend of the word at group[k].from.
// The loads and stores of different pixels may come in any order, as their
// addresses never meet. Returns the pixels the groups cover (the last
// count % 4 are left to the caller).
template <class Blend>
size_t each_marked_group(PXDATA* row, const PXDATA* mask, size_t count, Blend&& blend) {
  uint32_t spare[2] = {0, 0};
  const uintptr_t base = reinterpret_cast<uintptr_t>(spare);
  size_t i = 0;
  for (; i + group_pixels <= count; i += group_pixels) {
    if (!is_marked(mask[i].value | mask[i + 1].value | mask[i + 2].value | mask[i + 3].value))
      continue;
    blend(MarkedGroup(row + i, mask + i, base));
  }
  return i;
}

}  // namespace kvrn::kernels
