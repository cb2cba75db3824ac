// SPDX-License-Identifier: MIT
// Row functions of the MMX rule: s = L * 128 / 100, t_k = c_k * (128 - s) >> 7,
// r_k = (p_k * s >> 7) + t_k, byte 3 = 0.
//
// 64-bit builds (SSE2, AVX2, AVX-512) work on the bytes in place, in two halves of
// each 16-bit lane: a byte moved into the high half of its lane (shift left
// 8, or mask the odd bytes) times 2s, keeping the high 16 bits, is exactly
// p * s >> 7. Byte 3's weight is 0. The results and the colour terms are
// then single bytes whose sums stay below 256, so one bytewise add finishes
// four pixels per 128 bits.
//
// 32-bit x86 builds use MMX, two pixels per register: each byte alone in a
// 16-bit lane times 2s fits the lane whole, and its high byte is the
// quotient. The exports empty the MMX state afterwards (mmx_state.h).
#include "KVRNimage/kernels/marked_groups.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/kernels/rows_scalar.h"

#if defined(KVRN_SIMD_128)
#include "KVRNimage/simd/vectors.h"
#elif defined(KVRN_SIMD_MMX)
#include <mmintrin.h>
#endif

namespace kvrn::kernels {
namespace {

#if defined(KVRN_SIMD_128)
using namespace simd;

template <class V>
struct MmxVectors {
  V even_weights;  // 2s for bytes 0 and 2
  V odd_weights;   // 2s for byte 1, 0 for byte 3
  V terms;         // t_0, t_1, t_2, 0 as the bytes of each pixel
  V odd_bytes;

  explicit MmxVectors(const MmxBlend& blend)
      : even_weights(splat32<V>(uint32_t(2 * blend.weight) * 0x00010001u)),
        odd_weights(splat32<V>(uint32_t(2 * blend.weight))),
        terms(splat32<V>(colour_term_word(blend))),
        odd_bytes(splat32<V>(0xFF00FF00u)) {}
};

template <class V>
V mmx_pixels(V pixels, const MmxVectors<V>& k, V terms) {
  const V even = mulhi_u16(slli16<8>(pixels), k.even_weights);
  const V odd = slli16<8>(mulhi_u16(and_(pixels, k.odd_bytes), k.odd_weights));
  return add8(or_(even, odd), terms);
}

template <class V>
size_t mmx_run_vectors(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  const MmxVectors<V> k(blend);
  return each_aligned_vector<V>(dest, count, [&](size_t i, auto lanes) {
    store(dest + i, mmx_pixels(load<V>(src + i, lanes), k, k.terms), lanes);
  });
}

// As in the plain rule's rows: with fill_unmarked both colours' terms are
// selected per pixel; without it, only the marked pixels are written, with no
// branch per pixel.
template <class V>
size_t mmx_masked_vectors(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                          const MmxBlend& unmarked, bool fill_unmarked) {
  const MmxVectors<V> k(marked);
  const V byte_2 = splat32<V>(0x00FF0000u);
  if (fill_unmarked) {
    // Both colours share s, so only the colour terms differ: select them per pixel.
    const V other = splat32<V>(colour_term_word(unmarked));
    return each_aligned_vector<V>(row, count, [&](size_t i, auto lanes) {
      const V terms = select(test32(load<V>(mask + i, lanes), byte_2), other, k.terms);
      store(row + i, mmx_pixels(load<V>(row + i, lanes), k, terms), lanes);
    });
  }
  return each_marked_vector<V>(row, mask, byte_2, count, [&](size_t i, auto marks) {
    return mmx_pixels(load<V>(row + i, marks), k, k.terms);
  });
}

// A long run into a separate buffer does not stay in the caches anyway, and
// the MMX rule never reads its destination: streaming stores then write it
// without first reading every line in.
constexpr size_t streaming_run = size_t{1} << 22;  // pixels, 16 MB

bool runs_apart(const PXDATA* dest, const PXDATA* src, size_t count) {
  const auto d = reinterpret_cast<uintptr_t>(dest), s = reinterpret_cast<uintptr_t>(src);
  return (d > s ? d - s : s - d) >= count * sizeof(PXDATA);
}

template <class V>
size_t mmx_stream_vectors(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  const MmxVectors<V> k(blend);
  size_t i = 0;
  for (; i + lanes<V> <= count; i += lanes<V>)
    stream(dest + i, mmx_pixels(load<V>(src + i), k, k.terms));
  finish_streams();  // streamed stores are weakly ordered: finish them before returning
  return i;
}

size_t mmx_run_fast(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  if (count >= streaming_run && runs_apart(dest, src, count)) {
    const size_t misalignment = reinterpret_cast<uintptr_t>(dest) % sizeof(Widest);
    const size_t head = (sizeof(Widest) - misalignment) % sizeof(Widest) / sizeof(PXDATA);
    scalar_run(dest, src, head, blend);
    return head + mmx_stream_vectors<Widest>(dest + head, src + head, count - head, blend);
  }
  return widest_first(count, [&]<class V>(size_t first, size_t left) {
    return mmx_run_vectors<V>(dest + first, src + first, left, blend);
  });
}

size_t mmx_masked_fast(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                       const MmxBlend& unmarked, bool fill_unmarked) {
  return widest_first(count, [&]<class V>(size_t first, size_t left) {
    return mmx_masked_vectors<V>(row + first, mask + first, left, marked, unmarked,
                                 fill_unmarked);
  });
}

constexpr simd::Path mmx_path = path_of<Widest>();

#elif defined(KVRN_SIMD_MMX)

struct MmxRegisters {
  __m64 weights;      // 2s in every lane
  __m64 odd_weights;  // 2s for byte 1, 0 for byte 3
  __m64 terms;        // t_0, t_1, t_2, 0 twice
  __m64 low_bytes;
  __m64 high_bytes;

  explicit MmxRegisters(const MmxBlend& blend)
      : weights(_mm_set1_pi16(short(2 * blend.weight))),
        odd_weights(_mm_set1_pi32(2 * blend.weight)),
        terms(_mm_set1_pi32(int(colour_term_word(blend)))),
        low_bytes(_mm_set1_pi16(0x00FF)),
        high_bytes(_mm_set1_pi16(short(0xFF00))) {}
};

// Two pixels at once. A byte p alone in a 16-bit lane times 2s is 2ps, at
// most 255 * 256, so the low-half multiply keeps all of it, and its high
// byte is exactly p * s >> 7: shifted down for the even bytes, masked in
// place for the odd ones.
inline __m64 mmx_pixels(__m64 pixels, const MmxRegisters& k, __m64 terms) {
  const __m64 even = _mm_srli_pi16(_mm_mullo_pi16(_mm_and_si64(pixels, k.low_bytes), k.weights), 8);
  const __m64 odd =
      _mm_and_si64(_mm_mullo_pi16(_mm_srli_pi16(pixels, 8), k.odd_weights), k.high_bytes);
  return _mm_add_pi8(_mm_or_si64(even, odd), terms);
}

// Two pixels as one 64-bit load or store; __m64_u allows any alignment of
// 4 bytes, which is all a pixel buffer promises.
inline __m64 load_two(const PXDATA* p) { return *reinterpret_cast<const __m64_u*>(p); }
inline void store_two(PXDATA* p, __m64 v) { *reinterpret_cast<__m64_u*>(p) = v; }

inline uint32_t mmx_pixel(uint32_t pixel, const MmxRegisters& k, __m64 terms) {
  return uint32_t(_mm_cvtsi64_si32(mmx_pixels(_mm_cvtsi32_si64(int(pixel)), k, terms)));
}

// Eight pixels a step, as four independent pairs, so that the pairs'
// multiplies overlap (a few per cent over four pixels a step); then pairs,
// then the last odd pixel. A destination ahead of its source never comes
// here (mmx_run), so every load of a step may precede its stores.
size_t mmx_run_fast(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  const MmxRegisters k(blend);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m64 a = load_two(src + i), b = load_two(src + i + 2);
    const __m64 c = load_two(src + i + 4), d = load_two(src + i + 6);
    store_two(dest + i, mmx_pixels(a, k, k.terms));
    store_two(dest + i + 2, mmx_pixels(b, k, k.terms));
    store_two(dest + i + 4, mmx_pixels(c, k, k.terms));
    store_two(dest + i + 6, mmx_pixels(d, k, k.terms));
  }
  for (; i + 2 <= count; i += 2) store_two(dest + i, mmx_pixels(load_two(src + i), k, k.terms));
  if (i < count) dest[i].value = mmx_pixel(src[i].value, k, k.terms);
  return count;
}

// Pixel i of a pair is unmarked: all ones in its 32-bit half, else zeros.
inline __m64 unmarked_halves(const PXDATA* mask, __m64 byte_2) {
  return _mm_cmpeq_pi32(_mm_and_si64(load_two(mask), byte_2), _mm_setzero_si64());
}

// Two pixels, from wherever they lie, as the two halves of a register.
inline __m64 load_pair(const PXDATA& first, const PXDATA& second) {
  return _mm_unpacklo_pi32(_mm_cvtsi32_si64(int(first.value)), _mm_cvtsi32_si64(int(second.value)));
}

inline void store_pair(PXDATA& first, PXDATA& second, __m64 pixels) {
  first.value = uint32_t(_mm_cvtsi64_si32(pixels));
  second.value = uint32_t(_mm_cvtsi64_si32(_mm_unpackhi_pi32(pixels, pixels)));
}

// Filling both kinds: pairs of pixels, each taking the marked or the other
// colour terms by its mask, with no branch (both colours share s). Filling
// the marked pixels only: the listed marked pixels (marked_groups.h) two at
// a time, so that an unmarked pixel is neither read nor written.
size_t mmx_masked_fast(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                       const MmxBlend& unmarked, bool fill_unmarked) {
  const MmxRegisters k(marked);
  if (!fill_unmarked) {
    each_marked_chunk(mask, count, [row, k](const uint32_t* columns, size_t n) {
      size_t j = 0;
      for (; j + 2 <= n; j += 2) {
        PXDATA &a = row[columns[j]], &b = row[columns[j + 1]];
        store_pair(a, b, mmx_pixels(load_pair(a, b), k, k.terms));
      }
      if (j < n) row[columns[j]].value = mmx_pixel(row[columns[j]].value, k, k.terms);
    });
    return count;
  }
  const __m64 byte_2 = _mm_set1_pi32(0x00FF0000);
  const __m64 other = _mm_xor_si64(k.terms, _mm_set1_pi32(int(colour_term_word(unmarked))));
  size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m64 unmarked_terms = _mm_and_si64(unmarked_halves(mask + i, byte_2), other);
    const __m64 terms = _mm_xor_si64(k.terms, unmarked_terms);
    store_two(row + i, mmx_pixels(load_two(row + i), k, terms));
  }
  return i;
}

constexpr simd::Path mmx_path = simd::Path::mmx;

#else

size_t mmx_run_fast(PXDATA*, const PXDATA*, size_t, const MmxBlend&) { return 0; }
size_t mmx_masked_fast(PXDATA*, const PXDATA*, size_t, const MmxBlend&, const MmxBlend&, bool) {
  return 0;
}

constexpr simd::Path mmx_path = simd::Path::scalar;

#endif

}  // namespace

simd::Path mmx_rows_path() { return mmx_path; }

void mmx_run(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  vector_then_scalar_run(dest, src, count, blend, mmx_run_fast);
}

void mmx_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                    const MmxBlend& unmarked, bool fill_unmarked) {
  vector_then_scalar_masked_row(row, mask, count, marked, unmarked, fill_unmarked,
                                mmx_masked_fast);
}

}  // namespace kvrn::kernels
