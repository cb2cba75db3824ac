// SPDX-License-Identifier: MIT
// Surfaces for the stretch tests: filling them, reading them back, and what
// the platform makes of a source of any depth as 32-bit pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {

// Every byte of the surface's pixel memory, padding included, drawn at random.
inline void fill_random(Surface& surface, Random& random) {
  unsigned char* bytes = surface.memory();
  const size_t count = static_cast<size_t>(surface.row_bytes()) * surface.height();
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(random.word());
}

inline void fill_values(Surface& surface, const std::vector<uint32_t>& values) {
  for (size_t i = 0; i < values.size(); ++i) surface.pixels()[i].value = values[i];
}

// A 32-bit surface's pixels in memory order.
inline std::vector<uint32_t> values_of(Surface& surface) {
  std::vector<uint32_t> out(static_cast<size_t>(surface.width()) * surface.height());
  for (size_t i = 0; i < out.size(); ++i) out[i] = surface.pixels()[i].value;
  return out;
}

// The surface's picture converted by the platform to a bottom-up 32-bit one.
inline std::vector<uint32_t> as_32bit(Surface& surface) {
  Surface copy(surface.width(), surface.height(), 32);
  BitBlt(copy.dc(), 0, 0, surface.width(), surface.height(), surface.dc(), 0, 0, SRCCOPY);
  return values_of(copy);
}

// Rows first .. last - 1 of a picture `width` pixels wide.
inline std::vector<uint32_t> rows_of(const std::vector<uint32_t>& values, int width, int first,
                                     int last) {
  return {values.begin() + static_cast<ptrdiff_t>(first) * width,
          values.begin() + static_cast<ptrdiff_t>(last) * width};
}

}  // namespace kvrn::test
