// SPDX-License-Identifier: MIT
// A test surface's pixels as rows in memory order, which for the bottom-up
// sections of surfaces.h are scan lines 0, 1, ... Only the three colour
// bytes are read back: the transfers need not carry the reserved byte.
#pragma once

#include <cstdint>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {

constexpr uint32_t colour_bytes = 0x00FFFFFFu;

inline std::vector<uint32_t> colours_of(std::vector<uint32_t> values) {
  for (uint32_t& v : values) v &= colour_bytes;
  return values;
}

inline std::vector<uint32_t> rows_of(Surface& surface) {
  std::vector<uint32_t> out;
  for (int row = 0; row < surface.height(); ++row)
    for (int x = 0; x < surface.width(); ++x) out.push_back(surface.at(x, row) & colour_bytes);
  return out;
}

inline void fill_rows(Surface& surface, const std::vector<uint32_t>& values) {
  size_t k = 0;
  for (int row = 0; row < surface.height(); ++row)
    for (int x = 0; x < surface.width(); ++x) surface.at(x, row) = values[k++];
}

// The buffer blur of the same rows, colour bytes only.
inline std::vector<uint32_t> buffer_blurred(std::vector<uint32_t> values, int width, int height,
                                            float selfWeight) {
  BokashiBitmap(reinterpret_cast<PXDATA*>(values.data()), width, height, selfWeight);
  return colours_of(values);
}

}  // namespace kvrn::test
