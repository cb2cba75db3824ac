// A small vocabulary over 128-bit (SSE2) and, in AVX2 builds, 256-bit
// integer vectors, so that each row algorithm is written once and compiled
// at both widths. Only the operations the rows need; a vector holds
// lanes<V> pixels, and 256-bit unpacks and packs work within 128-bit halves
// exactly as the 128-bit ones do, so a pack undoes its unpack at both widths.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::kernels::simd {

template <class V>
inline constexpr size_t lanes = sizeof(V) / sizeof(PXDATA);

template <class V> V load(const PXDATA* p);
template <class V> V splat32(uint32_t word);
template <class V> V splat64(uint64_t word);

template <> inline __m128i load<__m128i>(const PXDATA* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
template <> inline __m128i splat32<__m128i>(uint32_t word) { return _mm_set1_epi32(int(word)); }
template <> inline __m128i splat64<__m128i>(uint64_t word) {
  return _mm_set1_epi64x(static_cast<long long>(word));
}
inline void store(PXDATA* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// A store that bypasses the caches; p must be aligned to the vector's size.
inline void stream(PXDATA* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i and_(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
inline __m128i or_(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
inline __m128i xor_(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
inline __m128i add8(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
inline __m128i add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i mullo16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
inline __m128i mulhi_u16(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
template <int n> __m128i slli16(__m128i a) { return _mm_slli_epi16(a, n); }
template <int n> __m128i srli16(__m128i a) { return _mm_srli_epi16(a, n); }
inline __m128i unpacklo8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
inline __m128i unpackhi8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
inline __m128i unpacklo32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
inline __m128i unpackhi32(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
inline __m128i packus16(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }
inline __m128i cmpeq32(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
inline __m128i zero_like(__m128i) { return _mm_setzero_si128(); }
// One bit per pixel, from the top bit of each 32-bit lane.
inline int movemask32(__m128i a) { return _mm_movemask_ps(_mm_castsi128_ps(a)); }

// Stores the pixels of `v` whose lane in `skip` is clear; the others are not written.
inline void store_unless(PXDATA* p, __m128i v, __m128i /*skip*/, int skip_bits) {
  alignas(16) uint32_t words[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(words), v);
  for (int k = 0; k < 4; ++k)
    if (!(skip_bits >> k & 1)) p[k].value = words[k];
}

#if defined(__AVX2__)
template <> inline __m256i load<__m256i>(const PXDATA* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
template <> inline __m256i splat32<__m256i>(uint32_t word) { return _mm256_set1_epi32(int(word)); }
template <> inline __m256i splat64<__m256i>(uint64_t word) {
  return _mm256_set1_epi64x(static_cast<long long>(word));
}
inline void store(PXDATA* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline void stream(PXDATA* p, __m256i v) {
  _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
}
inline __m256i and_(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
inline __m256i or_(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
inline __m256i xor_(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
inline __m256i add8(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
inline __m256i add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
inline __m256i mullo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
inline __m256i mulhi_u16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
template <int n> __m256i slli16(__m256i a) { return _mm256_slli_epi16(a, n); }
template <int n> __m256i srli16(__m256i a) { return _mm256_srli_epi16(a, n); }
inline __m256i unpacklo8(__m256i a, __m256i b) { return _mm256_unpacklo_epi8(a, b); }
inline __m256i unpackhi8(__m256i a, __m256i b) { return _mm256_unpackhi_epi8(a, b); }
inline __m256i unpacklo32(__m256i a, __m256i b) { return _mm256_unpacklo_epi32(a, b); }
inline __m256i unpackhi32(__m256i a, __m256i b) { return _mm256_unpackhi_epi32(a, b); }
inline __m256i packus16(__m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
inline __m256i cmpeq32(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
inline __m256i zero_like(__m256i) { return _mm256_setzero_si256(); }
inline int movemask32(__m256i a) { return _mm256_movemask_ps(_mm256_castsi256_ps(a)); }

inline void store_unless(PXDATA* p, __m256i v, __m256i skip, int /*skip_bits*/) {
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), _mm256_xor_si256(skip, _mm256_set1_epi32(-1)),
                         v);
}
#endif

// The widest vector of the build, for loops that run at one width only.
#if defined(__AVX2__)
using Widest = __m256i;
#else
using Widest = __m128i;
#endif

// Calls step(i) for the first pixel i of each whole vector of n pixels in
// `count`, two vectors per turn so that their work overlaps; returns the
// pixels covered.
template <size_t n, class Step>
size_t each_vector(size_t count, Step&& step) {
  size_t i = 0;
  for (; i + 2 * n <= count; i += 2 * n) {
    step(i);
    step(i + n);
  }
  for (; i + n <= count; i += n) step(i);
  return i;
}

// Lets `vectors`, a generic lambda taking (first pixel, pixel count) and
// returning how many whole vectors' worth of pixels it did, work at the widest
// width first and then at 128 bits; returns the pixels done. The caller
// finishes the remaining few pixels one by one.
template <class Vectors>
size_t widest_first(size_t count, Vectors&& vectors) {
  size_t done = 0;
#if defined(__AVX2__)
  done += vectors.template operator()<__m256i>(done, count - done);
#endif
  done += vectors.template operator()<__m128i>(done, count - done);
  return done;
}

}  // namespace kvrn::kernels::simd
