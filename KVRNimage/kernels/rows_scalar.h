// SPDX-License-Identifier: MIT
// The portable row functions: one pixel at a time, straight from the rules.
// They are the whole implementation where no vector path exists, and they
// finish the last pixels of a row that a vector step does not fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/blend_rules.h"
#include "KVRNimage/simd/target_namespace.h"

namespace kvrn::kernels::inline KVRN_TARGET_NS {

// True when dest starts inside the source run, after its first pixel: then a
// pixel is overwritten before the rule's order reads it, and only one pixel
// at a time gives what that order gives.
inline bool overwrites_source_ahead(const PXDATA* dest, const PXDATA* src, size_t count) {
  const auto d = reinterpret_cast<uintptr_t>(dest), s = reinterpret_cast<uintptr_t>(src);
  return d > s && d < s + count * sizeof(PXDATA);
}

template <class Blend>
inline void scalar_run(PXDATA* dest, const PXDATA* src, size_t count, const Blend& blend) {
  // Unrolled, the table lookups of consecutive pixels overlap (in the 32-bit
  // plain exports this loop is the whole kernel: plain_lookup.h).
#pragma GCC unroll 4
  for (size_t i = 0; i < count; ++i) dest[i].value = blend_pixel(src[i].value, dest[i].value, blend);
}

template <class Blend>
inline void scalar_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const Blend& marked,
                              const Blend& unmarked, bool fill_unmarked) {
  for (size_t i = 0; i < count; ++i) {
    if (is_marked(mask[i].value))
      row[i].value = blend_pixel(row[i].value, row[i].value, marked);
    else if (fill_unmarked)
      row[i].value = blend_pixel(row[i].value, row[i].value, unmarked);
  }
}

// A rule's run and masked row: its vector steps (`fast`, which returns the
// pixels it did) as far as they go, then one pixel at a time. A run whose
// destination starts inside its source, ahead of it, goes one pixel at a
// time throughout.
template <class Blend, class Fast>
inline void vector_then_scalar_run(PXDATA* dest, const PXDATA* src, size_t count,
                                   const Blend& blend, Fast fast) {
  const size_t done = overwrites_source_ahead(dest, src, count) ? 0 : fast(dest, src, count, blend);
  scalar_run(dest + done, src + done, count - done, blend);
}

template <class Blend, class Fast>
inline void vector_then_scalar_masked_row(PXDATA* row, const PXDATA* mask, size_t count,
                                          const Blend& marked, const Blend& unmarked,
                                          bool fill_unmarked, Fast fast) {
  const size_t done = fast(row, mask, count, marked, unmarked, fill_unmarked);
  scalar_masked_row(row + done, mask + done, count - done, marked, unmarked, fill_unmarked);
}

}  // namespace kvrn::kernels::KVRN_TARGET_NS
