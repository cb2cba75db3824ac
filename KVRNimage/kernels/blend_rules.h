// SPDX-License-Identifier: MIT
// The two per-pixel rules of the colour kernels, and the set-up each rule
// computes once per call. Every row function, scalar or vector, computes one
// of these rules exactly; the scalar statements below are the reference.
//
// A level L (0..100) is the share of the pixel that remains; the colour gets
// the rest. A colour is 0x00BBGGRR, so pixel byte k (0 blue, 1 green, 2 red)
// pairs with colour bits 16 - 8k .. 23 - 8k; bits 24 and up are ignored.
//
// Plain rule:  r_k = (p_k * L + c_k * (100 - L)) / 100, truncating; byte 3 kept.
// MMX rule:    s = L * 128 / 100, t_k = c_k * (128 - s) >> 7,
//              r_k = (p_k * s >> 7) + t_k; byte 3 becomes 0.
//
// For L in 0..100 every term is non-negative and every r_k is at most 255,
// so the 16-bit lanes of the vector paths neither wrap nor saturate.
#pragma once

#include <algorithm>
#include <cstdint>

#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels::inline KVRN_TARGET_NS {

inline constexpr int32_t max_level = 100;
inline constexpr int32_t mmx_scale = 128;

// Levels outside 0..100 are clamped: no channel can wrap, and at the two
// ends both rules still give the same bytes. (std::clamp is the standard
// library's, outside this namespace: where it is not inlined, one copy of it
// serves every instruction set, which the DLL's instruction check follows.)
constexpr int32_t clamp_level(int level) { return std::clamp(level, 0, max_level); }

constexpr int32_t colour_channel(unsigned long color, int k) {
  return static_cast<int32_t>((static_cast<uint32_t>(color) >> (16 - 8 * k)) & 0xFFu);
}

constexpr int32_t pixel_byte(uint32_t pixel, int k) {
  return static_cast<int32_t>((pixel >> (8 * k)) & 0xFFu);
}

}  // namespace kvrn::kernels::KVRN_TARGET_NS

// ---- Plain rule -------------------------------------------------------------

// Each rule's set-up is a parameter of its row functions (rows.h), which code
// of other instruction sets calls: one type in all of them.
namespace kvrn::kernels {

struct PlainBlend {
  int32_t level;
  int32_t colour_share[3];  // c_k * (100 - level)
};

}  // namespace kvrn::kernels

namespace kvrn::kernels::inline KVRN_TARGET_NS {

constexpr PlainBlend plain_blend(int level, unsigned long color) {
  const int32_t l = clamp_level(level);
  PlainBlend blend{l, {}};
  for (int k = 0; k < 3; ++k) blend.colour_share[k] = colour_channel(color, k) * (max_level - l);
  return blend;
}

constexpr uint32_t plain_channel(int32_t p, int32_t level, int32_t colour_share) {
  return static_cast<uint32_t>((p * level + colour_share) / max_level);
}

// Bytes 0-2 blended from `pixel`, byte 3 taken from `reserved_from` (the
// word being overwritten, which is `pixel` itself for an in-place blend).
constexpr uint32_t blend_pixel(uint32_t pixel, uint32_t reserved_from, const PlainBlend& blend) {
  uint32_t out = reserved_from & 0xFF000000u;
  for (int k = 0; k < 3; ++k)
    out |= plain_channel(pixel_byte(pixel, k), blend.level, blend.colour_share[k]) << (8 * k);
  return out;
}

// The vector paths divide by 100 with a 16-bit multiply-high: for every
// numerator the plain rule can produce (0 .. 255 * 100) this quotient is the
// truncated one. The margin: x * (41944 - 2^22 / 100) / 2^22 < 0.006 < 1/100.
inline constexpr uint32_t divide_by_100_magic = 41944;
inline constexpr int divide_by_100_shift = 22;  // 16 from the multiply-high, 6 after it
inline constexpr uint32_t plain_numerator_max = 255 * max_level;

constexpr uint32_t divide_by_100(uint32_t x) {
  return (x * divide_by_100_magic) >> divide_by_100_shift;
}

}  // namespace kvrn::kernels::KVRN_TARGET_NS

// ---- MMX rule ---------------------------------------------------------------

namespace kvrn::kernels {

struct MmxBlend {
  int32_t weight;          // s
  int32_t colour_term[3];  // t_k
};

}  // namespace kvrn::kernels

namespace kvrn::kernels::inline KVRN_TARGET_NS {

constexpr int32_t mmx_weight(int32_t level) { return level * mmx_scale / max_level; }

constexpr int32_t mmx_colour_term(int32_t c, int32_t weight) {
  return (c * (mmx_scale - weight)) >> 7;
}

constexpr MmxBlend mmx_blend(int level, unsigned long color) {
  const int32_t s = mmx_weight(clamp_level(level));
  MmxBlend blend{s, {}};
  for (int k = 0; k < 3; ++k) blend.colour_term[k] = mmx_colour_term(colour_channel(color, k), s);
  return blend;
}

constexpr uint32_t mmx_channel(int32_t p, int32_t weight, int32_t colour_term) {
  return static_cast<uint32_t>(((p * weight) >> 7) + colour_term);
}

// The MMX rule writes the whole word with byte 3 = 0, so nothing of the
// overwritten word survives; the second parameter keeps both rules callable alike.
constexpr uint32_t blend_pixel(uint32_t pixel, uint32_t /*reserved_from*/, const MmxBlend& blend) {
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k)
    out |= mmx_channel(pixel_byte(pixel, k), blend.weight, blend.colour_term[k]) << (8 * k);
  return out;
}

// The three colour terms as the bytes of one pixel word (byte 3 zero).
constexpr uint32_t colour_term_word(const MmxBlend& blend) {
  return static_cast<uint32_t>(blend.colour_term[0]) |
         static_cast<uint32_t>(blend.colour_term[1]) << 8 |
         static_cast<uint32_t>(blend.colour_term[2]) << 16;
}

// A mask pixel is marked when its byte 2 (red) is not zero.
constexpr bool is_marked(uint32_t mask_pixel) { return (mask_pixel & 0x00FF0000u) != 0; }

}  // namespace kvrn::kernels::KVRN_TARGET_NS
