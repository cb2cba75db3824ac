// SPDX-License-Identifier: MIT
// The plain rule by lookup, for builds whose plain rows have no vector path
// (32-bit x86, where the plain exports use the base instruction set only).
//
// The level and the colour are fixed for a call, so output byte k depends on
// pixel byte k alone: 256 results per channel of the plain rule
// (blend_rules.h) give every pixel. The entries are shifted
// to their byte in advance, so a pixel is the OR of three entries and of its
// byte 3 (or the destination's), with no multiplication or division left.
//
// Building the three tables costs about as much as blending some 170 pixels
// directly, so an area smaller than lookup_min_pixels is blended directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/blend_rules.h"
#include "KVRNimage/kernels/marked_groups.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/kernels/rows_scalar.h"
#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels::inline KVRN_TARGET_NS {

struct PlainTables {
  uint32_t channel[3][256];  // plain_channel(p, L, c_k * (100 - L)) << 8k, p = 0..255
};

// Entry p is plain_channel(p, L, share) with the numerator p * L + share
// counted up by L and divided by the multiply of divide_by_100, which is the
// truncated quotient for every numerator the rule forms (blend_rules.h).
inline void fill_tables(PlainTables& tables, const PlainBlend& blend) {
  const uint32_t level = uint32_t(blend.level);
  for (int k = 0; k < 3; ++k) {
    uint32_t numerator = uint32_t(blend.colour_share[k]);
    for (int p = 0; p < 256; ++p, numerator += level)
      tables.channel[k][p] = divide_by_100(numerator) << (8 * k);
  }
}

constexpr uint32_t blend_pixel(uint32_t pixel, uint32_t reserved_from, const PlainTables& tables) {
  return (reserved_from & 0xFF000000u) | tables.channel[0][pixel & 0xFFu] |
         tables.channel[1][(pixel >> 8) & 0xFFu] | tables.channel[2][(pixel >> 16) & 0xFFu];
}

// Areas of at least this many pixels repay the tables' construction: in the
// 32-bit DLL under Wine, tables and direct blending break even at about 170
// pixels; at 256 the tables take 0.75 of the time, at 1024 0.4.
inline constexpr size_t lookup_min_pixels = 160;

// The plain rule's set-up for one call: the rule's values and, for an area
// large enough, the tables made from them.
struct PlainLookup {
  PlainBlend rule;
  bool tabled;
  PlainTables tables;
};

// The plain rule as a parameter of the area walks in kernels.h, by lookup.
struct PlainLookupRule {
  using Blend = PlainLookup;
  static Blend setup(int level, unsigned long color, size_t pixels) {
    Blend blend;
    blend.rule = plain_blend(level, color);
    blend.tabled = pixels >= lookup_min_pixels;
    if (blend.tabled) fill_tables(blend.tables, blend.rule);
    return blend;
  }
  static void run(PXDATA* dest, const PXDATA* src, size_t count, const Blend& blend) {
    if (!blend.tabled) plain_run(dest, src, count, blend.rule);
    // In place, one load per pixel serves as source and as byte 3.
    else if (dest == src) scalar_run(dest, dest, count, blend.tables);
    else scalar_run(dest, src, count, blend.tables);
  }
  static void masked_row(PXDATA* row, const PXDATA* mask, size_t count, const Blend& marked,
                         const Blend& unmarked, bool fill_unmarked) {
    if (!marked.tabled)
      plain_masked_row(row, mask, count, marked.rule, unmarked.rule, fill_unmarked);
    else if (fill_unmarked)
      both_kinds(row, mask, count, marked.tables, unmarked.tables);
    else
      marked_only(row, mask, count, marked.tables);
  }

 private:
  // Every pixel through the tables of its colour, chosen by its mark with no
  // branch (marked_groups.h).
  static void both_kinds(PXDATA* row, const PXDATA* mask, size_t count, const PlainTables& marked,
                         const PlainTables& unmarked) {
#pragma GCC unroll 4
    for (size_t i = 0; i < count; ++i) {
      const PlainTables& tables = *choose(mark_choice(mask[i].value), &marked, &unmarked);
      row[i].value = blend_pixel(row[i].value, row[i].value, tables);
    }
  }

  // Marked pixels only, by the list of their columns (marked_groups.h).
  static void marked_only(PXDATA* row, const PXDATA* mask, size_t count,
                          const PlainTables& tables) {
    each_marked_chunk(mask, count, [&](const uint32_t* marked, size_t n) {
#pragma GCC unroll 4
      for (size_t j = 0; j < n; ++j) {
        PXDATA& pixel = row[marked[j]];
        pixel.value = blend_pixel(pixel.value, pixel.value, tables);
      }
    });
  }
};

}  // namespace kvrn::kernels::KVRN_TARGET_NS
