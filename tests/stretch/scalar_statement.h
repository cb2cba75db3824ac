// SPDX-License-Identifier: MIT
// The cross-and-corner stretch stated step by step, one pixel at a time, as
// plainly as it can be written: the model the library's kernel is compared
// with. Single precision, one rounding per operation, in the written order.
#pragma once

#include <cstdint>
#include <vector>

namespace kvrn::test {

// Computes a whole stretch with plain loops, for tests to compare exactly with the library's
// output. scalar_stretch derives one profile per axis from the scale factors, then for each
// destination pixel finds the source cell, turns the fractions into axis weights and averages
// twelve taps. Regrouping any float expression can change the last bit, and with it a truncated
// channel.
struct ScalarProfile {
  float w, k, d, c;
};

inline ScalarProfile scalar_profile(float s) {
  float w, c;
  if (1.0f < s) {
    float r = 1.0f / s;
    c = 1.5f - r;
    w = r + r;
  } else {
    w = 3.0f;
    c = 0.0f;
  }
  float k = w - 1.0f;
  // The cap acts only when enlarging: w = 3 gives k = 2, and 2 + 2 > 3 lowers it to 1.5, so d
  // becomes 0. When reducing, w is at most 2 and k stays w - 1.
  if (k + k > w) k = w * 0.5f;
  float d = w - (k + k);
  return {w, k, d, c};
}

// Weights of taps -2 .. +2 of one axis (index 0 is -2).
struct ScalarAxis {
  float at[5];
};

inline ScalarAxis scalar_axis(const ScalarProfile& p, float f) {
  float a, j;
  int side;
  if (f < 0.5f) {
    a = 0.5f - f;
    j = a * 0.5f + 0.25f;
    side = -1;
  } else {
    a = f - 0.5f;
    j = (0.5f - a) * 0.5f + 0.25f;
    side = +1;
  }
  float i = 0.5f - j;
  // Past factor 2 k is negative, yet t + d stays at least k + d = 1, so no weight turns negative.
  float t = (a + a) * p.k;
  ScalarAxis out{};
  out.at[2] = ((p.w - t) * 0.5f) * 0.5f;
  out.at[2 + side] = (t + p.d) * j;
  out.at[2 - side] = i * p.c;
  // i runs from 0 to 0.25. Without the lower test, i = 0 would give the distant tap its largest
  // weight instead of none.
  out.at[2 + 2 * side] = (0.0f < i && i <= 0.25f) ? (0.25f - i) * p.c : 0.0f;
  return out;
}

// The whole destination, rows in memory order; `src` holds sw x sh pixels.
inline std::vector<uint32_t> scalar_stretch(const std::vector<uint32_t>& src, int sw, int sh,
                                            int dw, int dh) {
  std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
  float scaleX = static_cast<float>(sw) / static_cast<float>(dw);
  float scaleY = static_cast<float>(sh) / static_cast<float>(dh);
  ScalarProfile px = scalar_profile(scaleX), py = scalar_profile(scaleY);
  auto pixel = [&](int col, int row) { return src[static_cast<size_t>(row) * sw + col]; };
  for (int y = 0; y < dh; ++y) {
    float sy = (static_cast<float>(y) + 0.5f) * scaleY;
    int ry = static_cast<int>(sy);
    float fy = sy - static_cast<float>(ry);
    // Rounding can bring sy up to sh. The fraction is taken before the clamp, so it belongs to the
    // unclamped cell.
    if (ry >= sh) ry = sh - 1;
    for (int x = 0; x < dw; ++x) {
      float sx = (static_cast<float>(x) + 0.5f) * scaleX;
      int rx = static_cast<int>(sx);
      float fx = sx - static_cast<float>(rx);
      if (rx >= sw) rx = sw - 1;
      auto T = [&](int dx, int dy) {
        int c = rx + dx, r = ry + dy;
        if (c < 0) c = 0;
        if (c > sw - 1) c = sw - 1;
        if (r < 0) r = 0;
        if (r > sh - 1) r = sh - 1;
        return pixel(c, r);
      };
      uint32_t centre = T(0, 0), left = T(-1, 0);
      uint32_t ul, dl, ur, dr;
      // Corners do not clamp like the straight taps. The column is tested first, and the fallbacks
      // are uneven: the lower right corner on the last row takes the left pixel, while the upper
      // right one on row 0 takes the right pixel.
      if (rx == 0)
        ul = centre;
      else if (ry == 0)
        ul = left;
      else
        ul = pixel(rx - 1, ry - 1);
      if (rx == 0)
        dl = centre;
      else if (ry == sh - 1)
        dl = left;
      else
        dl = pixel(rx - 1, ry + 1);
      if (rx == sw - 1)
        ur = left;
      else if (ry == 0)
        ur = T(+1, 0);
      else
        ur = pixel(rx + 1, ry - 1);
      if (rx == sw - 1)
        dr = left;
      else if (ry == sh - 1)
        dr = left;
      else
        dr = pixel(rx + 1, ry + 1);
      ScalarAxis H = scalar_axis(px, fx), V = scalar_axis(py, fy);
      // The centre stands here twice, once for each axis, and the order must match that of the
      // weights below.
      uint32_t taps[12] = {left,   centre,   T(+1, 0), fx < 0.5f ? T(-2, 0) : T(+2, 0),
                           centre, T(0, -1), T(0, +1), fy < 0.5f ? T(0, -2) : T(0, +2),
                           ul,     dl,       ur,       dr};
      float hfar = fx < 0.5f ? H.at[0] : H.at[4];
      float vfar = fy < 0.5f ? V.at[0] : V.at[4];
      float weights[12] = {
          H.at[1],           H.at[2],           H.at[3],           hfar,
          V.at[2],           V.at[1],           V.at[3],           vfar,
          V.at[1] * H.at[1], V.at[3] * H.at[1], V.at[1] * H.at[3], V.at[3] * H.at[3]};
      float total = weights[0];
      for (int t = 1; t < 12; ++t) total = total + weights[t];
      uint32_t result = 0;
      for (int shift : {16, 8, 0}) {
        float sum = static_cast<float>((taps[0] >> shift) & 0xFF) * weights[0];
        for (int t = 1; t < 12; ++t) {
          sum = sum + static_cast<float>((taps[t] >> shift) & 0xFF) * weights[t];
        }
        // The weights do not add up to 1, hence the division. The cast truncates, and the top byte
        // stays 0.
        result |= static_cast<uint32_t>(static_cast<int>(sum / total)) << shift;
      }
      out[static_cast<size_t>(y) * dw + x] = result;
    }
  }
  return out;
}

}  // namespace kvrn::test
