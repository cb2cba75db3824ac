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
// 32-bit x86 builds use MMX, two pixels per step: p * s stays below 32768
// in a 16-bit lane, so the low-half multiply and a shift give the same
// quotient. The exports empty the MMX state afterwards (mmx_state.h).
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/kernels/rows_scalar.h"

#if defined(__SSE2__)
#include "KVRNimage/simd/vectors.h"
#elif defined(__MMX__)
#include <mmintrin.h>
#endif

namespace kvrn::kernels {
namespace {

#if defined(__SSE2__)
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
  return each_vector<V>(count, [&](size_t i, auto lanes) {
    store(dest + i, mmx_pixels(load<V>(src + i, lanes), k, k.terms), lanes);
  });
}

// As in the plain rule's rows: with fill_unmarked both colours' terms are
// selected per pixel; without it, the marked pixels are loaded and stored
// through the vector's marks, with no branch per pixel.
template <class V>
size_t mmx_masked_vectors(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                          const MmxBlend& unmarked, bool fill_unmarked) {
  const MmxVectors<V> k(marked);
  const V byte_2 = splat32<V>(0x00FF0000u);
  if (fill_unmarked) {
    // Both colours share s, so only the colour terms differ: select them per pixel.
    const V other = splat32<V>(colour_term_word(unmarked));
    return each_vector<V>(count, [&](size_t i, auto lanes) {
      const V terms = select(test32(load<V>(mask + i, lanes), byte_2), other, k.terms);
      store(row + i, mmx_pixels(load<V>(row + i, lanes), k, terms), lanes);
    });
  }
  return each_vector<V>(count, [&](size_t i, auto lanes) {
    const auto marks = both(test32(load<V>(mask + i, lanes), byte_2), lanes);
    if (none(marks)) return;
    store(row + i, mmx_pixels(load<V>(row + i, marks), k, k.terms), marks);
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
  _mm_sfence();  // streamed stores are weakly ordered: finish them before returning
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

#elif defined(__MMX__)

struct MmxRegisters {
  __m64 weights;     // s, s for the even bytes (0, 2)
  __m64 odd_weights; // s for byte 1, 0 for byte 3
  __m64 terms;       // t_0, t_1, t_2, 0 twice
  __m64 low_bytes;
  __m64 odd_results;

  explicit MmxRegisters(const MmxBlend& blend)
      : weights(_mm_set1_pi16(short(blend.weight))),
        odd_weights(_mm_set1_pi32(blend.weight)),
        terms(_mm_set1_pi32(int(colour_term_word(blend)))),
        low_bytes(_mm_set1_pi16(0x00FF)),
        odd_results(_mm_set1_pi16(short(0xFF00))) {}
};

// Two pixels at once. The even bytes' products shifted right by 7 are the
// quotients; the odd bytes' products shifted left by 1 carry the quotient
// in their high byte, which is where an odd byte belongs.
inline __m64 mmx_pixels(__m64 pixels, const MmxRegisters& k, __m64 terms) {
  const __m64 even = _mm_srli_pi16(_mm_mullo_pi16(_mm_and_si64(pixels, k.low_bytes), k.weights), 7);
  const __m64 odd = _mm_and_si64(
      _mm_slli_pi16(_mm_mullo_pi16(_mm_srli_pi16(pixels, 8), k.odd_weights), 1), k.odd_results);
  return _mm_add_pi8(_mm_or_si64(even, odd), terms);
}

inline __m64 load_two(const PXDATA* p) {
  return _mm_unpacklo_pi32(_mm_cvtsi32_si64(int(p[0].value)), _mm_cvtsi32_si64(int(p[1].value)));
}

inline void store_two(PXDATA* p, __m64 v) {
  p[0].value = uint32_t(_mm_cvtsi64_si32(v));
  p[1].value = uint32_t(_mm_cvtsi64_si32(_mm_unpackhi_pi32(v, v)));
}

inline uint32_t mmx_pixel(uint32_t pixel, const MmxRegisters& k, __m64 terms) {
  return uint32_t(_mm_cvtsi64_si32(mmx_pixels(_mm_cvtsi32_si64(int(pixel)), k, terms)));
}

size_t mmx_run_fast(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  const MmxRegisters k(blend);
  size_t i = 0;
  for (; i + 2 <= count; i += 2) store_two(dest + i, mmx_pixels(load_two(src + i), k, k.terms));
  if (i < count) dest[i].value = mmx_pixel(src[i].value, k, k.terms);
  return count;
}

// The mask decides per pixel before any arithmetic, as in the scalar rows.
size_t mmx_masked_fast(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                       const MmxBlend& unmarked, bool fill_unmarked) {
  const MmxRegisters k(marked);
  const __m64 other_terms = _mm_set1_pi32(int(colour_term_word(unmarked)));
  for (size_t i = 0; i < count; ++i) {
    if (is_marked(mask[i].value))
      row[i].value = mmx_pixel(row[i].value, k, k.terms);
    else if (fill_unmarked)
      row[i].value = mmx_pixel(row[i].value, k, other_terms);
  }
  return count;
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
  const size_t done =
      overwrites_source_ahead(dest, src, count) ? 0 : mmx_run_fast(dest, src, count, blend);
  scalar_run(dest + done, src + done, count - done, blend);
}

void mmx_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                    const MmxBlend& unmarked, bool fill_unmarked) {
  const size_t done = mmx_masked_fast(row, mask, count, marked, unmarked, fill_unmarked);
  scalar_masked_row(row + done, mask + done, count - done, marked, unmarked, fill_unmarked);
}

}  // namespace kvrn::kernels
