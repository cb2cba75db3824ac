// SPDX-License-Identifier: MIT
// The blur's rule stated plainly for tests: weights from selfWeight, then
// every pixel of a snapshot of the buffer filtered by the neighbour table.
#pragma once

#include <cstdint>
#include <vector>

namespace kvrn::test {

struct ReferenceWeights {
  int32_t centre, neighbour;
};

inline ReferenceWeights reference_weights(float selfWeight) {
  const float p = selfWeight * 40000.0f;
  // The range tests come before the cast because converting a NaN or an out-of-range float to an
  // integer is undefined. NaN, caught by p != p, counts as full weight.
  int32_t centre = p >= 40000.0f || p != p ? 40000 : p <= 0.0f ? 0 : static_cast<int32_t>(p);
  if (selfWeight < 0.0f) centre = 0;
  // The division rounds down, so the nine weights never add up to more than 40000 and a channel
  // cannot exceed 255 and spill into the next. A selfWeight of 0.5 gives 20000 and 2500.
  return {centre, (40000 - centre) / 8};
}

// Rows in memory order; north is row i - 1, west column j - 1.
inline std::vector<uint32_t> reference_blur(const std::vector<uint32_t>& in, int width,
                                            int height, float selfWeight) {
  const ReferenceWeights wt = reference_weights(selfWeight);
  auto at = [&](int r, int c) { return in[static_cast<size_t>(r) * width + c]; };
  std::vector<uint32_t> out(in.size());
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      const bool first_col = j == 0, last_col = j == width - 1;
      const bool first_row = i == 0, last_row = i == height - 1;
      const uint32_t p = at(i, j);
      const uint32_t w = first_col ? p : at(i, j - 1);
      const uint32_t e = last_col ? p : at(i, j + 1);
      const uint32_t n = first_row ? p : at(i - 1, j);
      const uint32_t s = last_row ? p : at(i + 1, j);
      // The corner rules are not symmetric. On the first column the western corners repeat p, but
      // on the last column the eastern ones take w, and on the last row both southern corners
      // inside the picture take w as well.
      const uint32_t nw = first_col ? p : first_row ? w : at(i - 1, j - 1);
      const uint32_t sw = first_col ? p : last_row ? w : at(i + 1, j - 1);
      const uint32_t ne = last_col ? w : first_row ? e : at(i - 1, j + 1);
      const uint32_t se = last_col ? w : last_row ? w : at(i + 1, j + 1);
      // The top byte is carried over unblurred; the loop covers the three bytes below it.
      uint32_t result = p & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        auto ch = [shift](uint32_t v) { return static_cast<int32_t>((v >> shift) & 0xFF); };
        const int32_t sum = ch(w) + ch(e) + ch(n) + ch(s) + ch(nw) + ch(ne) + ch(sw) + ch(se);
        result |= static_cast<uint32_t>((wt.centre * ch(p) + wt.neighbour * sum) / 40000) << shift;
      }
      out[static_cast<size_t>(i) * width + j] = result;
    }
  }
  return out;
}

}  // namespace kvrn::test
