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

// All ones for a marked mask pixel (byte 2 not zero), 0 for another:
// 1 + 255 .. 255 + 255 have bit 8 set, 0 + 255 has not.
inline uintptr_t mark_choice(uint32_t mask_pixel) {
  uintptr_t choice = uintptr_t(0) - ((((mask_pixel >> 16) & 0xFFu) + 0xFFu) >> 8);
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

// Where each pixel of a group is read from and written to: the pixel itself
// where marked, else the spare words, which the walk owns.
struct GroupAddresses {
  const uint32_t* from[group_pixels];
  uint32_t* to[group_pixels];
};

// Calls blend(addresses) for every group of four pixels of the row that has
// a mark, where blend writes to to[k] the blend of the word at from[k], every
// load before any store. Reads each mask pixel of the groups once; returns the
// pixels the groups cover (the last count % 4 are left to the caller).
//
// The addresses are offsets from the spare words, masked with the mark: an
// unmarked pixel reads spare[0] (offset 0), which stays 0, and writes
// spare[1] (offset 4), which is never read; a marked one has its own offset
// for both. A handful of integer operations a pixel, with no branch.
template <class Blend>
size_t each_marked_group(PXDATA* row, const PXDATA* mask, size_t count, Blend&& blend) {
  uint32_t spare[2] = {0, 0};
  const uintptr_t base = reinterpret_cast<uintptr_t>(spare);
  size_t i = 0;
  for (; i + group_pixels <= count; i += group_pixels) {
    uint32_t marks[group_pixels];
    for (size_t k = 0; k < group_pixels; ++k) marks[k] = mask[i + k].value;
    if (!is_marked(marks[0] | marks[1] | marks[2] | marks[3])) continue;
    const uintptr_t offset = reinterpret_cast<uintptr_t>(row + i) - base;
    GroupAddresses at;
    for (size_t k = 0; k < group_pixels; ++k) {
      const uintptr_t choice = mark_choice(marks[k]);
      const uintptr_t from = (offset + k * sizeof(PXDATA)) & choice;
      // choice + 1 is 0 for a marked pixel, 1 for another.
      const uintptr_t to = from + (choice + 1) * sizeof(uint32_t);
      at.from[k] = reinterpret_cast<const uint32_t*>(base + from);
      at.to[k] = reinterpret_cast<uint32_t*>(base + to);
    }
    blend(at);
  }
  return i;
}

}  // namespace kvrn::kernels
