// SPDX-License-Identifier: MIT
// The one vocabulary of vector operations that the colour kernels, the blur
// and the stretch are written in: the same names over 128-bit (SSE2), 256-bit
// (AVX2) and 512-bit (AVX-512 F, BW, DQ, VL) integer vectors and their float
// counterparts, so that each row algorithm is a template over the vector type
// and a wider vector costs only what truly differs here. It has a folder of
// its own because three subsystems share it and it belongs to none of them.
//
// The widths a build has are fixed by the compiler's target macros, never by
// asking the processor. Unpacks, packs and in-lane shuffles work within
// 128-bit lanes at every width, exactly as the 128-bit ones do, so a pack
// undoes its unpack at every width; the few operations that cross lanes say so.
//
// Lane selections: a step over a whole vector takes `all`; in builds with
// AVX-512 a step may instead take a lane mask (Marks), and then masked-off
// lanes are neither read nor written. Without AVX-512, Marks is a vector of
// all-ones or all-zeros 32-bit lanes.
#pragma once

#include "KVRNimage/simd/path.h"

#if !defined(KVRN_SIMD_128)
#error "The vector vocabulary needs SSE2; code without it takes the scalar rows"
#endif

// GCC 12 warns, at every inlined use, that some 512-bit intrinsics read the
// undefined vector they merge into; the header is the compiler's own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/simd/tuning.h"

#if defined(__AVX2__)
#define KVRN_SIMD_256 1
#endif
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && \
    defined(__AVX512VL__) && defined(KVRN_SIMD_256)
#define KVRN_SIMD_512 1
#endif

namespace kvrn::simd {

template <class V>
inline constexpr size_t lanes = sizeof(V) / sizeof(uint32_t);

template <class V>
constexpr Path path_of() {
  return sizeof(V) == 64 ? Path::avx512 : sizeof(V) == 32 ? Path::avx2 : Path::sse2;
}

// The widest integer vector of the build.
#if defined(KVRN_SIMD_512)
using Widest = __m512i;
#elif defined(KVRN_SIMD_256)
using Widest = __m256i;
#else
using Widest = __m128i;
#endif

// Calls body.template operator()<V>() for each integer vector type of the
// build, widest first.
template <class Body>
void widest_to_narrowest(Body&& body) {
#if defined(KVRN_SIMD_512)
  body.template operator()<__m512i>();
#endif
#if defined(KVRN_SIMD_256)
  body.template operator()<__m256i>();
#endif
  body.template operator()<__m128i>();
}

// ---- 128 bits ------------------------------------------------------------------

template <class V> V load(const void* p);
template <class V> V splat32(uint32_t word);
template <class V> V splat64(uint64_t word);
template <class V> V zero();
template <class F> F loadf(const float* p);
template <class F> F splatf(float v);

template <> inline __m128i load<__m128i>(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
template <> inline __m128i splat32<__m128i>(uint32_t word) { return _mm_set1_epi32(int(word)); }
template <> inline __m128i splat64<__m128i>(uint64_t word) {
  return _mm_set1_epi64x(static_cast<long long>(word));
}
template <> inline __m128i zero<__m128i>() { return _mm_setzero_si128(); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
// A store that bypasses the caches; p must be aligned to the vector's size.
inline void stream(void* p, __m128i v) { _mm_stream_si128(static_cast<__m128i*>(p), v); }
inline __m128i and_(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
inline __m128i or_(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
inline __m128i xor_(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
// ~a & b
inline __m128i andnot_(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
inline __m128i add8(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
inline __m128i add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
inline __m128i add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline __m128i sub32(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
inline __m128i mullo16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
inline __m128i mulhi_u16(__m128i a, __m128i b) { return _mm_mulhi_epu16(a, b); }
// Pairs of signed 16-bit products summed into 32-bit lanes.
inline __m128i madd16(__m128i a, __m128i b) { return _mm_madd_epi16(a, b); }
template <int n> __m128i slli16(__m128i a) { return _mm_slli_epi16(a, n); }
template <int n> __m128i srli16(__m128i a) { return _mm_srli_epi16(a, n); }
template <int n> __m128i slli32(__m128i a) { return _mm_slli_epi32(a, n); }
template <int n> __m128i srli32(__m128i a) { return _mm_srli_epi32(a, n); }
inline __m128i unpacklo8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
inline __m128i unpackhi8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
inline __m128i unpacklo16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
inline __m128i unpackhi16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
inline __m128i unpacklo32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
inline __m128i unpackhi32(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
inline __m128i unpacklo64(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
inline __m128i packus16(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }
inline __m128i packs32(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }
// All-ones 32-bit lanes where the comparison holds (signed for cmpgt32).
inline __m128i cmpeq32(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
inline __m128i cmpgt32(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
// One bit per 32-bit lane, from its top bit.
inline unsigned movemask32(__m128i a) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(a))); }
// In each 128-bit lane: a's high 64 bits, then b's low 64 bits.
inline __m128i straddle(__m128i a, __m128i b) {
  return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
}
// Lane-crossing: each 128-bit lane takes the one before it, the first lane
// prev's last; and each takes the one after it, the last lane next's first.
// One 128-bit lane: these are prev and next themselves.
inline __m128i lanes_from_previous(__m128i prev, __m128i) { return prev; }
inline __m128i lanes_from_next(__m128i, __m128i next) { return next; }
// A 128-bit value as the first or the last 128-bit lane, the rest zero.
template <class V> V in_first_lane(__m128i a);
template <class V> V in_last_lane(__m128i a);
template <> inline __m128i in_first_lane<__m128i>(__m128i a) { return a; }
template <> inline __m128i in_last_lane<__m128i>(__m128i a) { return a; }
// The last 128-bit lane of a vector.
inline __m128i last_lane(__m128i a) { return a; }
// A 128-bit value in every 128-bit lane.
template <class V> V repeat_lane(__m128i a);
template <class F> F repeat_lanef(__m128 a);
template <> inline __m128i repeat_lane<__m128i>(__m128i a) { return a; }
template <> inline __m128 repeat_lanef<__m128>(__m128 a) { return a; }
// One pixel in the lowest 32-bit lane, the rest zero; and the lowest lane's word.
inline __m128i load_one(const PXDATA* p) { return _mm_cvtsi32_si128(static_cast<int>(p->value)); }
inline uint32_t first_word(__m128i a) { return static_cast<uint32_t>(_mm_cvtsi128_si32(a)); }

template <> inline __m128 loadf<__m128>(const float* p) { return _mm_loadu_ps(p); }
template <> inline __m128 splatf<__m128>(float v) { return _mm_set1_ps(v); }
inline void storef(float* p, __m128 v) { _mm_storeu_ps(p, v); }
inline __m128 addf(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 subf(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mulf(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 divf(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128 to_float(__m128i a) { return _mm_cvtepi32_ps(a); }
// Toward zero, as a cast to int.
inline __m128i truncate(__m128 a) { return _mm_cvttps_epi32(a); }
// The same bits as the other kind of vector.
inline __m128i as_int(__m128 a) { return _mm_castps_si128(a); }
inline __m128 as_float(__m128i a) { return _mm_castsi128_ps(a); }
// All-ones 32-bit lanes where a < b, or a <= b (false for NaN).
inline __m128i lessf(__m128 a, __m128 b) { return as_int(_mm_cmplt_ps(a, b)); }
inline __m128i less_equalf(__m128 a, __m128 b) { return as_int(_mm_cmple_ps(a, b)); }

// ---- 256 bits ------------------------------------------------------------------
#if defined(KVRN_SIMD_256)

template <> inline __m256i load<__m256i>(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
template <> inline __m256i splat32<__m256i>(uint32_t word) { return _mm256_set1_epi32(int(word)); }
template <> inline __m256i splat64<__m256i>(uint64_t word) {
  return _mm256_set1_epi64x(static_cast<long long>(word));
}
template <> inline __m256i zero<__m256i>() { return _mm256_setzero_si256(); }
inline void store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline void stream(void* p, __m256i v) { _mm256_stream_si256(static_cast<__m256i*>(p), v); }
inline __m256i and_(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
inline __m256i or_(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
inline __m256i xor_(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
inline __m256i andnot_(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
inline __m256i add8(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
inline __m256i add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
inline __m256i add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i sub32(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
inline __m256i mullo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
inline __m256i mulhi_u16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
inline __m256i madd16(__m256i a, __m256i b) { return _mm256_madd_epi16(a, b); }
template <int n> __m256i slli16(__m256i a) { return _mm256_slli_epi16(a, n); }
template <int n> __m256i srli16(__m256i a) { return _mm256_srli_epi16(a, n); }
template <int n> __m256i slli32(__m256i a) { return _mm256_slli_epi32(a, n); }
template <int n> __m256i srli32(__m256i a) { return _mm256_srli_epi32(a, n); }
inline __m256i unpacklo8(__m256i a, __m256i b) { return _mm256_unpacklo_epi8(a, b); }
inline __m256i unpackhi8(__m256i a, __m256i b) { return _mm256_unpackhi_epi8(a, b); }
inline __m256i unpacklo16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
inline __m256i unpackhi16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
inline __m256i unpacklo32(__m256i a, __m256i b) { return _mm256_unpacklo_epi32(a, b); }
inline __m256i unpackhi32(__m256i a, __m256i b) { return _mm256_unpackhi_epi32(a, b); }
inline __m256i packus16(__m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
inline __m256i packs32(__m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
inline __m256i cmpeq32(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
inline __m256i cmpgt32(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
inline unsigned movemask32(__m256i a) {
  return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(a)));
}
inline __m256i straddle(__m256i a, __m256i b) {
  return _mm256_castpd_si256(_mm256_shuffle_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), 5));
}
inline __m256i lanes_from_previous(__m256i prev, __m256i cur) {
  return _mm256_permute2x128_si256(prev, cur, 0x21);
}
inline __m256i lanes_from_next(__m256i cur, __m256i next) {
  return _mm256_permute2x128_si256(cur, next, 0x21);
}
template <> inline __m256i in_first_lane<__m256i>(__m128i a) { return _mm256_zextsi128_si256(a); }
template <> inline __m256i in_last_lane<__m256i>(__m128i a) {
  return _mm256_inserti128_si256(_mm256_setzero_si256(), a, 1);
}
inline __m128i last_lane(__m256i a) { return _mm256_extracti128_si256(a, 1); }
template <> inline __m256i repeat_lane<__m256i>(__m128i a) { return _mm256_broadcastsi128_si256(a); }
template <> inline __m256 repeat_lanef<__m256>(__m128 a) { return _mm256_set_m128(a, a); }

template <> inline __m256 loadf<__m256>(const float* p) { return _mm256_loadu_ps(p); }
template <> inline __m256 splatf<__m256>(float v) { return _mm256_set1_ps(v); }
inline void storef(float* p, __m256 v) { _mm256_storeu_ps(p, v); }
inline __m256 addf(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
inline __m256 subf(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
inline __m256 mulf(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
inline __m256 divf(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
inline __m256 to_float(__m256i a) { return _mm256_cvtepi32_ps(a); }
inline __m256i truncate(__m256 a) { return _mm256_cvttps_epi32(a); }
inline __m256i as_int(__m256 a) { return _mm256_castps_si256(a); }
inline __m256 as_float(__m256i a) { return _mm256_castsi256_ps(a); }
inline __m256i lessf(__m256 a, __m256 b) { return as_int(_mm256_cmp_ps(a, b, _CMP_LT_OQ)); }
inline __m256i less_equalf(__m256 a, __m256 b) { return as_int(_mm256_cmp_ps(a, b, _CMP_LE_OQ)); }

#endif
// ---- 512 bits ------------------------------------------------------------------
#if defined(KVRN_SIMD_512)

template <> inline __m512i load<__m512i>(const void* p) { return _mm512_loadu_si512(p); }
template <> inline __m512i splat32<__m512i>(uint32_t word) { return _mm512_set1_epi32(int(word)); }
template <> inline __m512i splat64<__m512i>(uint64_t word) {
  return _mm512_set1_epi64(static_cast<long long>(word));
}
template <> inline __m512i zero<__m512i>() { return _mm512_setzero_si512(); }
inline void store(void* p, __m512i v) { _mm512_storeu_si512(p, v); }
inline void stream(void* p, __m512i v) { _mm512_stream_si512(static_cast<__m512i*>(p), v); }
inline __m512i and_(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
inline __m512i or_(__m512i a, __m512i b) { return _mm512_or_si512(a, b); }
inline __m512i xor_(__m512i a, __m512i b) { return _mm512_xor_si512(a, b); }
inline __m512i andnot_(__m512i a, __m512i b) { return _mm512_andnot_si512(a, b); }
inline __m512i add8(__m512i a, __m512i b) { return _mm512_add_epi8(a, b); }
inline __m512i add16(__m512i a, __m512i b) { return _mm512_add_epi16(a, b); }
inline __m512i add32(__m512i a, __m512i b) { return _mm512_add_epi32(a, b); }
inline __m512i sub32(__m512i a, __m512i b) { return _mm512_sub_epi32(a, b); }
inline __m512i mullo16(__m512i a, __m512i b) { return _mm512_mullo_epi16(a, b); }
inline __m512i mulhi_u16(__m512i a, __m512i b) { return _mm512_mulhi_epu16(a, b); }
inline __m512i madd16(__m512i a, __m512i b) { return _mm512_madd_epi16(a, b); }
template <int n> __m512i slli16(__m512i a) { return _mm512_slli_epi16(a, n); }
template <int n> __m512i srli16(__m512i a) { return _mm512_srli_epi16(a, n); }
template <int n> __m512i slli32(__m512i a) { return _mm512_slli_epi32(a, n); }
template <int n> __m512i srli32(__m512i a) { return _mm512_srli_epi32(a, n); }
inline __m512i unpacklo8(__m512i a, __m512i b) { return _mm512_unpacklo_epi8(a, b); }
inline __m512i unpackhi8(__m512i a, __m512i b) { return _mm512_unpackhi_epi8(a, b); }
inline __m512i unpacklo16(__m512i a, __m512i b) { return _mm512_unpacklo_epi16(a, b); }
inline __m512i unpackhi16(__m512i a, __m512i b) { return _mm512_unpackhi_epi16(a, b); }
inline __m512i unpacklo32(__m512i a, __m512i b) { return _mm512_unpacklo_epi32(a, b); }
inline __m512i unpackhi32(__m512i a, __m512i b) { return _mm512_unpackhi_epi32(a, b); }
inline __m512i packus16(__m512i a, __m512i b) { return _mm512_packus_epi16(a, b); }
inline __m512i packs32(__m512i a, __m512i b) { return _mm512_packs_epi32(a, b); }
inline __m512i cmpeq32(__m512i a, __m512i b) {
  return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b));
}
inline __m512i cmpgt32(__m512i a, __m512i b) {
  return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b));
}
inline unsigned movemask32(__m512i a) { return unsigned(_mm512_movepi32_mask(a)); }
inline __m512i straddle(__m512i a, __m512i b) {
  return _mm512_castpd_si512(_mm512_shuffle_pd(_mm512_castsi512_pd(a), _mm512_castsi512_pd(b), 0x55));
}
// valignq shifts the pair (high:low) right by 64-bit elements.
inline __m512i lanes_from_previous(__m512i prev, __m512i cur) {
  return _mm512_alignr_epi64(cur, prev, 6);
}
inline __m512i lanes_from_next(__m512i cur, __m512i next) {
  return _mm512_alignr_epi64(next, cur, 2);
}
template <> inline __m512i in_first_lane<__m512i>(__m128i a) { return _mm512_zextsi128_si512(a); }
template <> inline __m512i in_last_lane<__m512i>(__m128i a) {
  return _mm512_inserti32x4(_mm512_setzero_si512(), a, 3);
}
inline __m128i last_lane(__m512i a) { return _mm512_extracti32x4_epi32(a, 3); }
template <> inline __m512i repeat_lane<__m512i>(__m128i a) { return _mm512_broadcast_i32x4(a); }
template <> inline __m512 repeat_lanef<__m512>(__m128 a) { return _mm512_broadcast_f32x4(a); }

template <> inline __m512 loadf<__m512>(const float* p) { return _mm512_loadu_ps(p); }
template <> inline __m512 splatf<__m512>(float v) { return _mm512_set1_ps(v); }
inline void storef(float* p, __m512 v) { _mm512_storeu_ps(p, v); }
inline __m512 addf(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
inline __m512 subf(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
inline __m512 mulf(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
inline __m512 divf(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
inline __m512 to_float(__m512i a) { return _mm512_cvtepi32_ps(a); }
inline __m512i truncate(__m512 a) { return _mm512_cvttps_epi32(a); }
inline __m512i as_int(__m512 a) { return _mm512_castps_si512(a); }
inline __m512 as_float(__m512i a) { return _mm512_castsi512_ps(a); }
inline __m512i lessf(__m512 a, __m512 b) {
  return _mm512_movm_epi32(_mm512_cmp_ps_mask(a, b, _CMP_LT_OQ));
}
inline __m512i less_equalf(__m512 a, __m512 b) {
  return _mm512_movm_epi32(_mm512_cmp_ps_mask(a, b, _CMP_LE_OQ));
}

#endif

// The float vector of the same width as V.
template <class V>
using Float = decltype(to_float(V{}));

// ---- Gathers -------------------------------------------------------------------

// base[index[k]] in each 32-bit lane k; the indices may be negative.
inline __m128i gather32(const PXDATA* base, __m128i index) {
#if defined(KVRN_SIMD_256)
  return _mm_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
#else
  alignas(16) int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
  return _mm_setr_epi32(int(base[at[0]].value), int(base[at[1]].value), int(base[at[2]].value),
                        int(base[at[3]].value));
#endif
}
#if defined(KVRN_SIMD_256)
inline __m256i gather32(const PXDATA* base, __m256i index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), index, 4);
}
#endif
#if defined(KVRN_SIMD_512)
inline __m512i gather32(const PXDATA* base, __m512i index) {
  return _mm512_i32gather_epi32(index, base, 4);
}
#endif

// In each lane where `lanes` (a comparison's result) is all ones b's value,
// elsewhere a's.
template <class V>
V blend32(V lanes, V a, V b) {
  return xor_(a, and_(lanes, xor_(a, b)));
}

// base[index[k]] for the lanes<V> indices from `index` on: with SSE2 alone
// one scalar load per lane, addressed straight from the table.
template <class V>
V gather32(const PXDATA* base, const int32_t* index) {
#if !defined(KVRN_SIMD_256)
  if constexpr (sizeof(V) == 16) {
    return _mm_setr_epi32(int(base[index[0]].value), int(base[index[1]].value),
                          int(base[index[2]].value), int(base[index[3]].value));
  }
#endif
  return gather32(base, load<V>(index));
}

// The float form of blend32.
template <class V, class F>
F blendf(V lanes, F a, F b) {
  return as_float(blend32(lanes, as_int(a), as_int(b)));
}

// ---- Lane selections -----------------------------------------------------------

// Every lane of a vector.
struct All {};
inline constexpr All all{};

#if defined(KVRN_SIMD_512)

using Marks = __mmask16;  // the low lanes<V> bits count

template <class V>
constexpr Marks first_lanes(size_t count) {
  return static_cast<Marks>((1u << count) - 1u);
}
inline Marks both(Marks a, Marks b) { return a & b; }
inline Marks both(Marks a, All) { return a; }
inline bool none(Marks m) { return m == 0; }

// Lanes whose value has a bit of `bits` set.
inline Marks test32(__m128i a, __m128i bits) { return _mm_test_epi32_mask(a, bits); }
inline Marks test32(__m256i a, __m256i bits) { return _mm256_test_epi32_mask(a, bits); }
inline Marks test32(__m512i a, __m512i bits) { return _mm512_test_epi32_mask(a, bits); }

// Masked-off lanes are neither read (they load as 0) nor written.
template <class V> V load(const void* p, Marks m);
template <> inline __m128i load<__m128i>(const void* p, Marks m) {
  return _mm_maskz_loadu_epi32(m, p);
}
template <> inline __m256i load<__m256i>(const void* p, Marks m) {
  return _mm256_maskz_loadu_epi32(m, p);
}
template <> inline __m512i load<__m512i>(const void* p, Marks m) {
  return _mm512_maskz_loadu_epi32(m, p);
}
inline void store(void* p, __m128i v, Marks m) { _mm_mask_storeu_epi32(p, m, v); }
inline void store(void* p, __m256i v, Marks m) { _mm256_mask_storeu_epi32(p, m, v); }
inline void store(void* p, __m512i v, Marks m) { _mm512_mask_storeu_epi32(p, m, v); }
// In each marked lane b's value, elsewhere a's.
inline __m128i select(Marks m, __m128i a, __m128i b) { return _mm_mask_mov_epi32(a, m, b); }
inline __m256i select(Marks m, __m256i a, __m256i b) { return _mm256_mask_mov_epi32(a, m, b); }
inline __m512i select(Marks m, __m512i a, __m512i b) { return _mm512_mask_mov_epi32(a, m, b); }

#else

// Lanes whose value has a bit of `bits` set, as all-ones lanes.
template <class V>
V test32(V a, V bits) {
  return xor_(cmpeq32(and_(a, bits), zero<V>()), splat32<V>(0xFFFFFFFFu));
}
template <class V>
bool none(V marks) {
  return movemask32(marks) == 0;
}
template <class V>
V both(V a, All) {
  return a;
}
template <class V>
V select(V marks, V a, V b) {
  return blend32(marks, a, b);
}

#if defined(KVRN_SIMD_256)
// maskload and maskstore touch only the marked lanes.
template <class V> V load(const void* p, V marks);
template <> inline __m128i load<__m128i>(const void* p, __m128i marks) {
  return _mm_maskload_epi32(static_cast<const int*>(p), marks);
}
template <> inline __m256i load<__m256i>(const void* p, __m256i marks) {
  return _mm256_maskload_epi32(static_cast<const int*>(p), marks);
}
inline void store(void* p, __m128i v, __m128i marks) {
  _mm_maskstore_epi32(static_cast<int*>(p), marks, v);
}
inline void store(void* p, __m256i v, __m256i marks) {
  _mm256_maskstore_epi32(static_cast<int*>(p), marks, v);
}
#else
// SSE2 has no masked load or store of 32-bit lanes: each_marked_vector reads
// every lane, and writes the marked ones alone through the two below.

// The marked lanes of two vectors of mask words (bit k for lane k of first,
// bit 4 + k for lane k of second): a lane is marked when it has a bit of
// mark_bits. Packing with signed saturation keeps a word zero exactly when
// it was, so the eight words become eight bytes and one compare.
inline unsigned marked_lanes(__m128i first, __m128i second, __m128i mark_bits) {
  const __m128i words = _mm_packs_epi32(_mm_and_si128(first, mark_bits),
                                        _mm_and_si128(second, mark_bits));
  const __m128i bytes = _mm_packs_epi16(words, words);
  return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & 0xFFu;
}

// Writes the lanes of v marked in `bits` to p, and nothing else: each lane's
// word goes either to its pixel or to a scratch word, the address chosen by
// a conditional move rather than a branch, so that marks that change from
// pixel to pixel cost no misprediction. Each lane has a shuffle of its own,
// so that the four stores need not wait for one another.
inline void store_marked(void* p, __m128i v, unsigned bits) {
  const uint32_t words[4] = {first_word(v), first_word(_mm_shuffle_epi32(v, 1)),
                             first_word(_mm_shuffle_epi32(v, 2)),
                             first_word(_mm_shuffle_epi32(v, 3))};
  uint32_t discard;
  auto* pixels = static_cast<uint32_t*>(p);
  for (unsigned k = 0; k < 4; ++k) {
    uint32_t* target = (bits >> k) & 1u ? pixels + k : &discard;
    *target = words[k];
  }
}
#endif

#endif

// Stores the first `count` pixels of v (fewer than a vector's); the others
// are not written.
template <class V>
void store_first(PXDATA* p, V v, size_t count) {
#if defined(KVRN_SIMD_512)
  store(p, v, first_lanes<V>(count));
#else
  alignas(sizeof(V)) PXDATA pixels[lanes<V>];
  store(pixels, v);
  std::memcpy(p, pixels, count * sizeof(PXDATA));
#endif
}

// Whole vectors and plain loads and stores for steps over every lane.
template <class V>
V load(const void* p, All) {
  return load<V>(p);
}
template <class V>
void store(void* p, V v, All) {
  store(p, v);
}

// Calls step(i, all) for the first pixel i of each whole vector of V in
// `count`, two vectors per turn so that their work overlaps. With AVX-512 a
// last, partial vector follows as step(i, lanes mask); the pixels covered are
// returned, and the caller finishes the rest one by one.
template <class V, class Step>
size_t each_vector(size_t count, Step&& step) {
  constexpr size_t n = lanes<V>;
  size_t i = 0;
  for (; i + 2 * n <= count; i += 2 * n) {
    step(i, all);
    step(i + n, all);
  }
  for (; i + n <= count; i += n) step(i, all);
#if defined(KVRN_SIMD_512)
  if (i < count) {
    step(i, first_lanes<V>(count - i));
    i = count;
  }
#endif
  return i;
}

// As each_vector, over the run that starts at `anchor`. With AVX-512 a masked
// first vector leads up to the next boundary of the vector's size in that
// run, so that none of the whole vectors after it straddles two cache lines:
// in a run larger than the caches, each straddling load or store costs a
// second line access, and the loop of a run whose pixels lie 16 bytes off a
// 64-byte line (as large heap blocks do) then takes half as long again. Runs
// shorter than aligned_walk_pixels keep each_vector's walk: they mostly sit in
// the caches, where a straddling access costs little, while the masked first
// and last vectors of each row cost more (rows of 256 pixels, one after
// another, took half as long again). The narrower builds take each_vector's
// walk as it is. (aligned_walk_pixels is in tuning.h, for the tests.)

template <class V, class Step>
size_t each_aligned_vector(const PXDATA* anchor, size_t count, Step&& step) {
#if defined(KVRN_SIMD_512)
  if (count < aligned_walk_pixels) return each_vector<V>(count, step);
  constexpr size_t n = lanes<V>;
  static_assert(aligned_walk_pixels >= n, "the first vector must end inside the run");
  const size_t offset = reinterpret_cast<uintptr_t>(anchor) % sizeof(V) / sizeof(PXDATA);
  const size_t head = offset == 0 ? 0 : n - offset;
  if (head != 0) step(size_t{0}, first_lanes<V>(head));
  return head + each_vector<V>(count - head, [&](size_t i, auto lanes) { step(head + i, lanes); });
#else
  static_cast<void>(anchor);
  return each_vector<V>(count, step);
#endif
}

// Walks the whole vectors of V in `count` for a fill of the marked pixels
// alone: a pixel is marked when its mask word has a bit of `mark_bits` (a
// splat), and blend(i, marks) gives the blended pixels of the vector at
// pixel i, loaded through the marks. Only the marked pixels are written to
// row + i; a vector with no mark is skipped. Returns the pixels covered, as
// each_vector does.
template <class V, class Blend>
size_t each_marked_vector(PXDATA* row, const PXDATA* mask, V mark_bits, size_t count,
                          Blend&& blend) {
#if defined(KVRN_SIMD_256)
  return each_vector<V>(count, [&](size_t i, auto lanes) {
    const auto marks = both(test32(load<V>(mask + i, lanes), mark_bits), lanes);
    if (!none(marks)) store(row + i, blend(i, marks), marks);
  });
#else
  // Two vectors per turn, decided together: marked throughout, two whole
  // stores; no mark at all, skipped; otherwise each through store_marked,
  // which has no branch. Marks that change every pixel or two then almost
  // never leave the last way (one turn in 128 at half marked), and turns
  // inside longer runs of marked or unmarked pixels take the first two.
  static_assert(sizeof(V) == 16, "the masks below are those of four-lane vectors");
  constexpr size_t n = lanes<V>;
  size_t i = 0;
  for (; i + 2 * n <= count; i += 2 * n) {
    const unsigned bits = marked_lanes(load<V>(mask + i), load<V>(mask + i + n), mark_bits);
    if (bits == 0xFF) {
      store(row + i, blend(i, all));
      store(row + i + n, blend(i + n, all));
    } else if (bits != 0) {
      store_marked(row + i, blend(i, all), bits & 0xFu);
      store_marked(row + i + n, blend(i + n, all), bits >> n);
    }
  }
  if (i + n <= count) {
    const unsigned bits = marked_lanes(load<V>(mask + i), zero<V>(), mark_bits);
    if (bits == 0xF) store(row + i, blend(i, all));
    else if (bits != 0) store_marked(row + i, blend(i, all), bits);
    i += n;
  }
  return i;
#endif
}

// Lets `vectors`, a generic lambda taking (first pixel, pixel count) and
// returning how many pixels it did, work at the widest width first and then
// at the narrower ones; returns the pixels done. With AVX-512 the widest
// walk ends in a masked vector and leaves no pixel over, so the narrower
// widths are not compiled.
template <class Vectors>
size_t widest_first(size_t count, Vectors&& vectors) {
#if defined(KVRN_SIMD_512)
  return vectors.template operator()<Widest>(0, count);
#else
  size_t done = 0;
  widest_to_narrowest([&]<class V>() {
    if (done < count) done += vectors.template operator()<V>(done, count - done);
  });
  return done;
#endif
}

}  // namespace kvrn::simd
