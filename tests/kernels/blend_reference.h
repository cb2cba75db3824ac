// SPDX-License-Identifier: MIT
// The two blend rules stated once more, independently of the library, in the
// plainest form: the tests and the fuzz targets compare every export with
// these.
#pragma once

#include <cstdint>

namespace kvrn::test {

inline int reference_channel(unsigned long color, int k) {
  const int shifts[3] = {16, 8, 0};  // pixel byte 0 is blue, colour bits 16-23
  return int((color >> shifts[k]) & 0xFF);
}

// Plain: (p * L + c * (100 - L)) / 100 for bytes 0-2; byte 3 from `reserved_from`.
inline uint32_t plain_reference(uint32_t pixel, uint32_t reserved_from, int level,
                                unsigned long color) {
  uint32_t out = reserved_from & 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const int p = int((pixel >> (8 * k)) & 0xFF);
    const int c = reference_channel(color, k);
    out |= uint32_t((p * level + c * (100 - level)) / 100) << (8 * k);
  }
  return out;
}

// MMX: s = L * 128 / 100, (p * s) / 128 + (c * (128 - s)) / 128; byte 3 = 0.
inline uint32_t mmx_reference(uint32_t pixel, int level, unsigned long color) {
  const int s = level * 128 / 100;
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int p = int((pixel >> (8 * k)) & 0xFF);
    const int c = reference_channel(color, k);
    out |= uint32_t(p * s / 128 + c * (128 - s) / 128) << (8 * k);
  }
  return out;
}

}  // namespace kvrn::test
