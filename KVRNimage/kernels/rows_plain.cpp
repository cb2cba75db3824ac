// SPDX-License-Identifier: MIT
// Row functions of the plain rule: r_k = (p_k * L + c_k * (100 - L)) / 100.
//
// Vector form (SSE2, AVX2, AVX-512): the pixel bytes are widened to 16-bit
// lanes; one multiply by L and one add of the colour share give the numerator
// (at most 25500, so no lane wraps), and the division by 100 is the exact
// multiply-high of blend_rules.h followed by a shift of 6. The pack back to
// bytes never saturates. Lane 3 is multiplied by 100 with no share, which
// gives byte 3 back unchanged for an in-place blend; a blend into another run
// multiplies it by 0 and takes byte 3 from the destination instead.
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/kernels/rows_scalar.h"

#if defined(KVRN_SIMD_128)
#include "KVRNimage/simd/vectors.h"
#endif

namespace kvrn::kernels {

namespace {

#if defined(KVRN_SIMD_128)
using namespace simd;

template <class V>
struct PlainVectors {
  V weights;  // L, L, L and 100 or 0 for byte 3, in each pixel's four 16-bit lanes
  V shares;   // c_0 * (100 - L), c_1 * (100 - L), c_2 * (100 - L), 0
  V magic;

  PlainVectors(const PlainBlend& blend, bool keep_byte_3)
      : weights(splat64<V>(uint64_t(blend.level) * 0x0000000100010001u |
                           uint64_t(keep_byte_3 ? max_level : 0) << 48)),
        shares(splat64<V>(uint64_t(blend.colour_share[0]) |
                          uint64_t(blend.colour_share[1]) << 16 |
                          uint64_t(blend.colour_share[2]) << 32)),
        magic(splat32<V>(divide_by_100_magic * 0x00010001u)) {}
};

// Pixels 0-1 of each 128-bit lane take shares_low, pixels 2-3 shares_high.
template <class V>
V plain_pixels(V pixels, const PlainVectors<V>& k, V shares_low, V shares_high) {
  const V none = zero<V>();
  V low = add16(mullo16(unpacklo8(pixels, none), k.weights), shares_low);
  V high = add16(mullo16(unpackhi8(pixels, none), k.weights), shares_high);
  low = srli16<divide_by_100_shift - 16>(mulhi_u16(low, k.magic));
  high = srli16<divide_by_100_shift - 16>(mulhi_u16(high, k.magic));
  return packus16(low, high);
}

template <class V>
size_t plain_run_vectors(PXDATA* dest, const PXDATA* src, size_t count, const PlainBlend& blend) {
  if (dest == src) {
    const PlainVectors<V> k(blend, true);
    return each_aligned_vector<V>(dest, count, [&](size_t i, auto lanes) {
      store(dest + i, plain_pixels(load<V>(src + i, lanes), k, k.shares, k.shares), lanes);
    });
  }
  // Aligned to the destination, which is both read and written.
  const PlainVectors<V> k(blend, false);
  const V byte_3 = splat32<V>(0xFF000000u);
  return each_aligned_vector<V>(dest, count, [&](size_t i, auto lanes) {
    const V blended = plain_pixels(load<V>(src + i, lanes), k, k.shares, k.shares);
    store(dest + i, or_(blended, and_(load<V>(dest + i, lanes), byte_3)), lanes);
  });
}

// The colour shares of each pixel by its mask: the marked colour's or the
// other's. Both colours share L, so only the shares differ.
template <class V>
struct ShareSelection {
  V marked, other;  // other: marked ^ unmarked
  ShareSelection(const PlainVectors<V>& k, const PlainBlend& unmarked)
      : marked(k.shares), other(xor_(k.shares, PlainVectors<V>(unmarked, true).shares)) {}
  void select(V is_unmarked, V& low, V& high) const {
    low = xor_(marked, and_(unpacklo32(is_unmarked, is_unmarked), other));
    high = xor_(marked, and_(unpackhi32(is_unmarked, is_unmarked), other));
  }
};

// With fill_unmarked, every pixel is blended with one colour or the other,
// in the walk that starts the row's whole vectors on a boundary, as the
// unmasked runs do (0.7 of the time at 3840 x 2160 with AVX-512).
// Without it, only the marked pixels are written, with no branch per pixel
// (each_marked_vector): through the vector's marks where the instruction set
// has masked loads and stores, else from whole vectors read and blended.
template <class V>
size_t plain_masked_vectors(PXDATA* row, const PXDATA* mask, size_t count,
                            const PlainBlend& marked, const PlainBlend& unmarked,
                            bool fill_unmarked) {
  const PlainVectors<V> k(marked, true);
  const V byte_2 = splat32<V>(0x00FF0000u);
  if (fill_unmarked) {
    const ShareSelection<V> shares(k, unmarked);
    return each_aligned_vector<V>(row, count, [&](size_t i, auto lanes) {
      V low, high;
      shares.select(cmpeq32(and_(load<V>(mask + i, lanes), byte_2), zero<V>()), low, high);
      store(row + i, plain_pixels(load<V>(row + i, lanes), k, low, high), lanes);
    });
  }
  return each_marked_vector<V>(row, mask, byte_2, count, [&](size_t i, auto marks) {
    return plain_pixels(load<V>(row + i, marks), k, k.shares, k.shares);
  });
}

size_t plain_run_fast(PXDATA* dest, const PXDATA* src, size_t count, const PlainBlend& blend) {
  return widest_first(count, [&]<class V>(size_t first, size_t left) {
    return plain_run_vectors<V>(dest + first, src + first, left, blend);
  });
}

size_t plain_masked_fast(PXDATA* row, const PXDATA* mask, size_t count, const PlainBlend& marked,
                         const PlainBlend& unmarked, bool fill_unmarked) {
  return widest_first(count, [&]<class V>(size_t first, size_t left) {
    return plain_masked_vectors<V>(row + first, mask + first, left, marked, unmarked,
                                   fill_unmarked);
  });
}

constexpr simd::Path plain_path = path_of<Widest>();

#else

size_t plain_run_fast(PXDATA*, const PXDATA*, size_t, const PlainBlend&) { return 0; }
size_t plain_masked_fast(PXDATA*, const PXDATA*, size_t, const PlainBlend&, const PlainBlend&,
                         bool) {
  return 0;
}

constexpr simd::Path plain_path = simd::Path::scalar;

#endif

}  // namespace

simd::Path plain_rows_path() { return plain_path; }

void plain_run(PXDATA* dest, const PXDATA* src, size_t count, const PlainBlend& blend) {
  vector_then_scalar_run(dest, src, count, blend, plain_run_fast);
}

void plain_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const PlainBlend& marked,
                      const PlainBlend& unmarked, bool fill_unmarked) {
  vector_then_scalar_masked_row(row, mask, count, marked, unmarked, fill_unmarked,
                                plain_masked_fast);
}

}  // namespace kvrn::kernels
