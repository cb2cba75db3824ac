// SPDX-License-Identifier: MIT
// The one vocabulary of vector operations that the colour kernels, the blur
// and the stretch are written in: the same names over 128-bit (SSE2 on x86,
// NEON on 64-bit ARM), 256-bit (AVX2) and 512-bit (AVX-512 F, BW, DQ, VL)
// integer vectors and their float counterparts, so that each row algorithm
// is a template over the vector type and another width or instruction set
// costs only what truly differs here. It has a folder of its own because
// three subsystems share it and it belongs to none of them.
//
// The widths a build has are fixed by the compiler's target macros, never by
// asking the processor. Unpacks, packs and in-lane shuffles work within
// 128-bit lanes at every width, exactly as the 128-bit ones do, so a pack
// undoes its unpack at every width; the few operations that cross lanes say so.
//
// Memory operations take untyped addresses of 32-bit words (the pixels of the
// library, its mask words and its tables), read and written as the words of
// a vector in order.
//
// Float operations give the same bits with every instruction set: add,
// subtract, multiply, divide and the conversion from int are the IEEE single
// operations rounded to nearest (SSE's MXCSR and ARM's FPCR as a process
// starts; the library sets neither), every build has -ffp-contract=off, so
// no multiply and add are fused, and division is the exact instruction,
// never a reciprocal estimate. No value of the rules is subnormal (their
// floats are pixel sums, weights and fractions of at least 2^-24, and their
// products), so flush-to-zero could not change one, and a NaN's payload never
// reaches a result: truncate gives every NaN the same value on both.
#pragma once

#include "KVRNimage/simd/path.h"

#if !defined(KVRN_SIMD_128)
#error "The vector vocabulary needs SSE2 or NEON; code without them takes the scalar rows"
#endif

#if defined(__SSE2__)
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
#else
#include <arm_neon.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KVRNimage/simd/tuning.h"

#if defined(__AVX2__)
#define KVRN_SIMD_256 1
#endif
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && \
    defined(__AVX512VL__) && defined(KVRN_SIMD_256)
#define KVRN_SIMD_512 1
#endif

namespace kvrn::simd::inline KVRN_TARGET_NS {

// The 128-bit integer and float vectors of the build's instruction set.
#if defined(__SSE2__)
using V128 = __m128i;
using F128 = __m128;
#else
using V128 = uint32x4_t;
using F128 = float32x4_t;
#endif

template <class V>
inline constexpr size_t lanes = sizeof(V) / sizeof(uint32_t);

template <class V>
constexpr Path path_of() {
#if defined(__SSE2__)
  return sizeof(V) == 64 ? Path::avx512 : sizeof(V) == 32 ? Path::avx2 : Path::sse2;
#else
  return Path::neon;
#endif
}

// The widest integer vector of the build.
#if defined(KVRN_SIMD_512)
using Widest = __m512i;
#elif defined(KVRN_SIMD_256)
using Widest = __m256i;
#else
using Widest = V128;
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
  body.template operator()<V128>();
}

template <class V> V load(const void* p);
template <class V> V splat32(uint32_t word);
template <class V> V splat64(uint64_t word);
template <class V> V zero();
template <class F> F loadf(const float* p);
template <class F> F splatf(float v);
// A 128-bit value as the first or the last 128-bit lane, the rest zero; and
// in every 128-bit lane.
template <class V> V in_first_lane(V128 a);
template <class V> V in_last_lane(V128 a);
template <class V> V repeat_lane(V128 a);
template <class F> F repeat_lanef(F128 a);

// ---- 128 bits, SSE2 --------------------------------------------------------------
#if defined(__SSE2__)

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
// finish_streams() orders such stores before any that follow.
inline void stream(void* p, __m128i v) { _mm_stream_si128(static_cast<__m128i*>(p), v); }
inline void finish_streams() { _mm_sfence(); }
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
// The 32-bit lane k's word.
template <int k> uint32_t word(__m128i a) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(a, k)));
}
// One word in the lowest 32-bit lane, the rest zero.
inline __m128i load_one(const void* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return _mm_cvtsi32_si128(static_cast<int>(w));
}

template <> inline __m128 loadf<__m128>(const float* p) { return _mm_loadu_ps(p); }
template <> inline __m128 splatf<__m128>(float v) { return _mm_set1_ps(v); }
inline void storef(float* p, __m128 v) { _mm_storeu_ps(p, v); }
inline __m128 addf(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 subf(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128 mulf(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128 divf(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128 to_float(__m128i a) { return _mm_cvtepi32_ps(a); }
// Toward zero, as a cast to int; out of int's range, and for NaN, 0x80000000.
inline __m128i truncate(__m128 a) { return _mm_cvttps_epi32(a); }
// The same bits as the other kind of vector.
inline __m128i as_int(__m128 a) { return _mm_castps_si128(a); }
inline __m128 as_float(__m128i a) { return _mm_castsi128_ps(a); }
// All-ones 32-bit lanes where a < b, or a <= b (false for NaN).
inline __m128i lessf(__m128 a, __m128 b) { return as_int(_mm_cmplt_ps(a, b)); }
inline __m128i less_equalf(__m128 a, __m128 b) { return as_int(_mm_cmple_ps(a, b)); }

// ---- 128 bits, NEON --------------------------------------------------------------
// The integer vector is uint32x4_t; each operation reads it as the elements
// it works on. Where NEON's result differs from SSE2's, the SSE2 result is
// the one given, as the comment says.
#else

namespace neon {
inline uint8x16_t u8(V128 a) { return vreinterpretq_u8_u32(a); }
inline uint16x8_t u16(V128 a) { return vreinterpretq_u16_u32(a); }
inline int16x8_t s16(V128 a) { return vreinterpretq_s16_u32(a); }
inline int32x4_t s32(V128 a) { return vreinterpretq_s32_u32(a); }
inline uint64x2_t u64(V128 a) { return vreinterpretq_u64_u32(a); }
inline V128 v(uint8x16_t a) { return vreinterpretq_u32_u8(a); }
inline V128 v(uint16x8_t a) { return vreinterpretq_u32_u16(a); }
inline V128 v(int16x8_t a) { return vreinterpretq_u32_s16(a); }
inline V128 v(int32x4_t a) { return vreinterpretq_u32_s32(a); }
inline V128 v(uint64x2_t a) { return vreinterpretq_u32_u64(a); }
inline V128 v(uint32x4_t a) { return a; }
}  // namespace neon

template <> inline V128 load<V128>(const void* p) {
  return neon::v(vld1q_u8(static_cast<const uint8_t*>(p)));
}
template <> inline V128 splat32<V128>(uint32_t word) { return vdupq_n_u32(word); }
template <> inline V128 splat64<V128>(uint64_t word) { return neon::v(vdupq_n_u64(word)); }
template <> inline V128 zero<V128>() { return vdupq_n_u32(0); }
inline void store(void* p, V128 v) { vst1q_u8(static_cast<uint8_t*>(p), neon::u8(v)); }
// NEON has no cache-bypassing store that the compiler offers: a plain store.
inline void stream(void* p, V128 v) { store(p, v); }
inline void finish_streams() {}
inline V128 and_(V128 a, V128 b) { return vandq_u32(a, b); }
inline V128 or_(V128 a, V128 b) { return vorrq_u32(a, b); }
inline V128 xor_(V128 a, V128 b) { return veorq_u32(a, b); }
inline V128 andnot_(V128 a, V128 b) { return vbicq_u32(b, a); }
inline V128 add8(V128 a, V128 b) { return neon::v(vaddq_u8(neon::u8(a), neon::u8(b))); }
inline V128 add16(V128 a, V128 b) { return neon::v(vaddq_u16(neon::u16(a), neon::u16(b))); }
inline V128 add32(V128 a, V128 b) { return vaddq_u32(a, b); }
inline V128 sub32(V128 a, V128 b) { return vsubq_u32(a, b); }
inline V128 mullo16(V128 a, V128 b) { return neon::v(vmulq_u16(neon::u16(a), neon::u16(b))); }
// The high halves of the 32-bit products, the odd 16-bit elements of both.
inline V128 mulhi_u16(V128 a, V128 b) {
  const uint32x4_t low = vmull_u16(vget_low_u16(neon::u16(a)), vget_low_u16(neon::u16(b)));
  const uint32x4_t high = vmull_high_u16(neon::u16(a), neon::u16(b));
  return neon::v(vuzp2q_u16(vreinterpretq_u16_u32(low), vreinterpretq_u16_u32(high)));
}
// Adjacent products added in pairs, wrapping as SSE2's does for the one sum
// that overflows (two products of -32768 and -32768).
inline V128 madd16(V128 a, V128 b) {
  const int32x4_t low = vmull_s16(vget_low_s16(neon::s16(a)), vget_low_s16(neon::s16(b)));
  const int32x4_t high = vmull_high_s16(neon::s16(a), neon::s16(b));
  return neon::v(vpaddq_s32(low, high));
}
// NEON's immediate shifts take counts 1 to 16 rightward and 0 to 15 leftward;
// the rules shift by 0 to 16.
template <int n> V128 slli16(V128 a) {
  static_assert(n >= 0 && n < 16);
  if constexpr (n == 0) return a;
  else return neon::v(vshlq_n_u16(neon::u16(a), n));
}
template <int n> V128 srli16(V128 a) {
  static_assert(n >= 0 && n <= 16);
  if constexpr (n == 0) return a;
  else return neon::v(vshrq_n_u16(neon::u16(a), n));
}
template <int n> V128 slli32(V128 a) {
  static_assert(n >= 0 && n < 32);
  if constexpr (n == 0) return a;
  else return vshlq_n_u32(a, n);
}
template <int n> V128 srli32(V128 a) {
  static_assert(n >= 0 && n <= 32);
  if constexpr (n == 0) return a;
  else return vshrq_n_u32(a, n);
}
inline V128 unpacklo8(V128 a, V128 b) { return neon::v(vzip1q_u8(neon::u8(a), neon::u8(b))); }
inline V128 unpackhi8(V128 a, V128 b) { return neon::v(vzip2q_u8(neon::u8(a), neon::u8(b))); }
inline V128 unpacklo16(V128 a, V128 b) {
  return neon::v(vzip1q_u16(neon::u16(a), neon::u16(b)));
}
inline V128 unpackhi16(V128 a, V128 b) {
  return neon::v(vzip2q_u16(neon::u16(a), neon::u16(b)));
}
inline V128 unpacklo32(V128 a, V128 b) { return vzip1q_u32(a, b); }
inline V128 unpackhi32(V128 a, V128 b) { return vzip2q_u32(a, b); }
inline V128 unpacklo64(V128 a, V128 b) {
  return neon::v(vzip1q_u64(neon::u64(a), neon::u64(b)));
}
inline V128 packus16(V128 a, V128 b) {
  return neon::v(vcombine_u8(vqmovun_s16(neon::s16(a)), vqmovun_s16(neon::s16(b))));
}
inline V128 packs32(V128 a, V128 b) {
  return neon::v(vcombine_s16(vqmovn_s32(neon::s32(a)), vqmovn_s32(neon::s32(b))));
}
inline V128 cmpeq32(V128 a, V128 b) { return vceqq_u32(a, b); }
inline V128 cmpgt32(V128 a, V128 b) { return vcgtq_s32(neon::s32(a), neon::s32(b)); }
inline unsigned movemask32(V128 a) {
  const int32x4_t place = {0, 1, 2, 3};
  return vaddvq_u32(vshlq_u32(vshrq_n_u32(a, 31), place));
}
inline V128 straddle(V128 a, V128 b) { return neon::v(vextq_u8(neon::u8(a), neon::u8(b), 8)); }
template <int k> uint32_t word(V128 a) { return vgetq_lane_u32(a, k); }
inline V128 load_one(const void* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return vsetq_lane_u32(w, vdupq_n_u32(0), 0);
}

template <> inline F128 loadf<F128>(const float* p) { return vld1q_f32(p); }
template <> inline F128 splatf<F128>(float v) { return vdupq_n_f32(v); }
inline void storef(float* p, F128 v) { vst1q_f32(p, v); }
inline F128 addf(F128 a, F128 b) { return vaddq_f32(a, b); }
inline F128 subf(F128 a, F128 b) { return vsubq_f32(a, b); }
inline F128 mulf(F128 a, F128 b) { return vmulq_f32(a, b); }
inline F128 divf(F128 a, F128 b) { return vdivq_f32(a, b); }
inline F128 to_float(V128 a) { return vcvtq_f32_s32(neon::s32(a)); }
// NEON saturates out of int's range and gives 0 for NaN; SSE2 gives
// 0x80000000 for both, and so does this.
inline V128 truncate(F128 a) {
  const V128 in_range = vcaltq_f32(a, vdupq_n_f32(2147483648.0f));
  return vbslq_u32(in_range, neon::v(vcvtq_s32_f32(a)), vdupq_n_u32(0x80000000u));
}
inline V128 as_int(F128 a) { return vreinterpretq_u32_f32(a); }
inline F128 as_float(V128 a) { return vreinterpretq_f32_u32(a); }
inline V128 lessf(F128 a, F128 b) { return vcltq_f32(a, b); }
inline V128 less_equalf(F128 a, F128 b) { return vcleq_f32(a, b); }

#endif

// ---- 128 bits, either ------------------------------------------------------------

// Lane-crossing: each 128-bit lane takes the one before it, the first lane
// prev's last; and each takes the one after it, the last lane next's first.
// One 128-bit lane: these are prev and next themselves.
inline V128 lanes_from_previous(V128 prev, V128) { return prev; }
inline V128 lanes_from_next(V128, V128 next) { return next; }
template <> inline V128 in_first_lane<V128>(V128 a) { return a; }
template <> inline V128 in_last_lane<V128>(V128 a) { return a; }
// The last 128-bit lane of a vector.
inline V128 last_lane(V128 a) { return a; }
template <> inline V128 repeat_lane<V128>(V128 a) { return a; }
template <> inline F128 repeat_lanef<F128>(F128 a) { return a; }
// The lowest lane's word.
inline uint32_t first_word(V128 a) { return word<0>(a); }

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

// The lane numbers 0, 1, 2, ... as 32-bit lanes.
template <class V>
V lane_numbers() {
  alignas(sizeof(V)) uint32_t numbers[lanes<V>];
  for (size_t k = 0; k < lanes<V>; ++k) numbers[k] = static_cast<uint32_t>(k);
  return load<V>(numbers);
}
// 1 << k in each 32-bit lane k.
template <class V>
V lane_powers() {
  alignas(sizeof(V)) uint32_t powers[lanes<V>];
  for (size_t k = 0; k < lanes<V>; ++k) powers[k] = uint32_t{1} << k;
  return load<V>(powers);
}

// ---- Gathers -------------------------------------------------------------------

// The word at base + 4 * index[k] in each 32-bit lane k; the indices may be
// negative. Without a gather instruction, one load per lane.
template <class V>
V gather32(const void* base, const int32_t* index);
inline V128 gather32(const void* base, V128 index) {
#if defined(KVRN_SIMD_256)
  return _mm_i32gather_epi32(static_cast<const int*>(base), index, 4);
#else
  alignas(16) int32_t at[4];
  store(at, index);
  return gather32<V128>(base, at);
#endif
}
#if defined(KVRN_SIMD_256)
inline __m256i gather32(const void* base, __m256i index) {
  return _mm256_i32gather_epi32(static_cast<const int*>(base), index, 4);
}
#endif
#if defined(KVRN_SIMD_512)
inline __m512i gather32(const void* base, __m512i index) {
  return _mm512_i32gather_epi32(index, base, 4);
}
#endif

// As gather32, for the lanes<V> indices from `index` on: without a gather
// instruction each lane's word is loaded straight from the table.
template <class V>
V gather32(const void* base, const int32_t* index) {
#if !defined(KVRN_SIMD_256)
  if constexpr (sizeof(V) == 16) {
    alignas(16) uint32_t words[4];
    for (size_t k = 0; k < 4; ++k)
      std::memcpy(&words[k], static_cast<const char*>(base) + ptrdiff_t{4} * index[k], 4);
    return load<V>(words);
  }
#endif
  return gather32(base, load<V>(index));
}

// In each lane where `lanes` (a comparison's result) is all ones b's value,
// elsewhere a's.
template <class V>
V blend32(V lanes, V a, V b) {
  return xor_(a, and_(lanes, xor_(a, b)));
}

// The float form of blend32.
template <class V, class F>
F blendf(V lanes, F a, F b) {
  return as_float(blend32(lanes, as_int(a), as_int(b)));
}

// ---- Lane selections -----------------------------------------------------------
//
// Marks<V> selects lanes of a vector of type V, with the same operations at
// every width and with every instruction set: AVX-512's mask registers where
// the build has them, else a vector of all-ones or all-zero 32-bit lanes. A
// step over a whole vector may take `all` in its place. A load through marks
// reads only the marked lanes (the others load as 0), and a store through
// marks writes only those: with AVX-512 and AVX2 one masked instruction
// (has_masked_memory), at 128 bits without AVX2 lane by lane.

// Every lane of a vector.
struct All {};
inline constexpr All all{};

#if defined(KVRN_SIMD_512)
template <class V>
struct Marks {
  __mmask16 bits;  // the low lanes<V> bits count
};
#else
template <class V>
struct Marks {
  V lanes;
};
#endif

template <class V>
inline constexpr bool has_masked_memory =
#if defined(KVRN_SIMD_256)
    true;
#else
    false;
#endif

#if defined(KVRN_SIMD_512)

template <class V>
Marks<V> first_lanes(size_t count) {
  return {static_cast<__mmask16>((1u << count) - 1u)};
}
// Bit k for lane k.
template <class V>
unsigned lane_bits(Marks<V> m) {
  return m.bits;
}
// The marks whose lane k is set by bit k.
template <class V>
Marks<V> marks_of_bits(unsigned bits) {
  return {static_cast<__mmask16>(bits)};
}
template <class V>
Marks<V> both(Marks<V> a, Marks<V> b) {
  return {static_cast<__mmask16>(a.bits & b.bits)};
}
// Lanes whose value has a bit of `bits` set.
template <class V>
Marks<V> test32(V a, V bits) {
  if constexpr (sizeof(V) == 16) return {_mm_test_epi32_mask(a, bits)};
  else if constexpr (sizeof(V) == 32) return {_mm256_test_epi32_mask(a, bits)};
  else return {_mm512_test_epi32_mask(a, bits)};
}
// In each marked lane b's value, elsewhere a's.
template <class V>
V select(Marks<V> m, V a, V b) {
  if constexpr (sizeof(V) == 16) return _mm_mask_mov_epi32(a, m.bits, b);
  else if constexpr (sizeof(V) == 32) return _mm256_mask_mov_epi32(a, m.bits, b);
  else return _mm512_mask_mov_epi32(a, m.bits, b);
}
template <class V>
V load(const void* p, Marks<V> m) {
  if constexpr (sizeof(V) == 16) return _mm_maskz_loadu_epi32(m.bits, p);
  else if constexpr (sizeof(V) == 32) return _mm256_maskz_loadu_epi32(m.bits, p);
  else return _mm512_maskz_loadu_epi32(m.bits, p);
}
template <class V>
void store(void* p, V v, Marks<V> m) {
  if constexpr (sizeof(V) == 16) _mm_mask_storeu_epi32(p, m.bits, v);
  else if constexpr (sizeof(V) == 32) _mm256_mask_storeu_epi32(p, m.bits, v);
  else _mm512_mask_storeu_epi32(p, m.bits, v);
}

#else

template <class V>
Marks<V> first_lanes(size_t count) {
  return {cmpgt32(splat32<V>(static_cast<uint32_t>(count)), lane_numbers<V>())};
}
template <class V>
unsigned lane_bits(Marks<V> m) {
  return movemask32(m.lanes);
}
template <class V>
Marks<V> marks_of_bits(unsigned bits) {
  const V powers = lane_powers<V>();
  return {cmpeq32(and_(splat32<V>(bits), powers), powers)};
}
template <class V>
Marks<V> both(Marks<V> a, Marks<V> b) {
  return {and_(a.lanes, b.lanes)};
}
template <class V>
Marks<V> test32(V a, V bits) {
#if defined(__ARM_NEON)
  return {vtstq_u32(a, bits)};
#else
  return {xor_(cmpeq32(and_(a, bits), zero<V>()), splat32<V>(0xFFFFFFFFu))};
#endif
}
template <class V>
V select(Marks<V> m, V a, V b) {
  return blend32(m.lanes, a, b);
}

#if defined(KVRN_SIMD_256)
template <class V>
V load(const void* p, Marks<V> m) {
  const auto* words = static_cast<const int*>(p);
  if constexpr (sizeof(V) == 16) return _mm_maskload_epi32(words, m.lanes);
  else return _mm256_maskload_epi32(words, m.lanes);
}
template <class V>
void store(void* p, V v, Marks<V> m) {
  auto* words = static_cast<int*>(p);
  if constexpr (sizeof(V) == 16) _mm_maskstore_epi32(words, m.lanes, v);
  else _mm256_maskstore_epi32(words, m.lanes, v);
}
#else
// Lane by lane, each lane's address chosen by a conditional move rather than
// a branch (a marked lane's word, or a scratch word), so that marks that
// change from pixel to pixel cost no misprediction.
template <class V>
V load(const void* p, Marks<V> m) {
  static_assert(sizeof(V) == 16, "only the 128-bit vectors lack masked loads");
  const unsigned bits = lane_bits(m);
  const uint32_t nothing = 0;
  const auto* words = static_cast<const uint32_t*>(p);
  alignas(16) uint32_t loaded[4];
  for (unsigned k = 0; k < 4; ++k) loaded[k] = *((bits >> k) & 1u ? words + k : &nothing);
  return load<V>(loaded);
}
// Writes the lanes of v whose bit is set in `bits`; each lane's word is
// taken out of the vector on its own, so that the four stores need not wait
// for one another.
template <class V>
void store_marked(void* p, V v, unsigned bits) {
  static_assert(sizeof(V) == 16, "only the 128-bit vectors lack masked stores");
  const uint32_t lane_words[4] = {word<0>(v), word<1>(v), word<2>(v), word<3>(v)};
  uint32_t discard;
  auto* words = static_cast<uint32_t*>(p);
  for (unsigned k = 0; k < 4; ++k) *((bits >> k) & 1u ? words + k : &discard) = lane_words[k];
}
template <class V>
void store(void* p, V v, Marks<V> m) {
  store_marked(p, v, lane_bits(m));
}
#endif

#endif

template <class V>
bool none(Marks<V> m) {
  return lane_bits(m) == 0;
}

// The lanes of two vectors of words whose value has a bit of `bits` set, as
// the bits of both: bit k for lane k of first, bit lanes<V> + k for lane k of
// second. SSE2 alone packs the two vectors' tested words with signed
// saturation, which keeps a word zero exactly when it was, into eight bytes
// and one compare.
template <class V>
unsigned marked_lanes(V first, V second, V bits) {
#if defined(__SSE2__) && !defined(KVRN_SIMD_256)
  const __m128i words = _mm_packs_epi32(and_(first, bits), and_(second, bits));
  const __m128i bytes = _mm_packs_epi16(words, words);
  return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & 0xFFu;
#else
  return lane_bits(test32(first, bits)) | lane_bits(test32(second, bits)) << lanes<V>;
#endif
}
template <class V>
Marks<V> both(Marks<V> a, All) {
  return a;
}
#if defined(KVRN_SIMD_256)
// Writes the lanes of v whose bit is set in `bits`.
template <class V>
void store_marked(void* p, V v, unsigned bits) {
  store(p, v, marks_of_bits<V>(bits));
}
#endif

// Whole vectors and plain loads and stores for steps over every lane.
template <class V>
V load(const void* p, All) {
  return load<V>(p);
}
template <class V>
void store(void* p, V v, All) {
  store(p, v);
}

// Stores the first `count` words of v (fewer than a vector's); the others
// are not written.
template <class V>
void store_first(void* p, V v, size_t count) {
  store(p, v, first_lanes<V>(count));
}

// ---- Walks ---------------------------------------------------------------------

// Calls step(i, all) for the first word i of each whole vector of V in
// `count`, two vectors per turn so that their work overlaps. With AVX-512 a
// last, partial vector follows as step(i, marks of its lanes); the words
// covered are returned, and the caller finishes the rest one by one.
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

// As each_vector, over the run of words that starts at `anchor`. With
// AVX-512 a masked first vector leads up to the next boundary of the
// vector's size in that run, so that none of the whole vectors after it
// straddles two cache lines: in a run larger than the caches, each
// straddling load or store costs a second line access, and the loop of a run
// whose pixels lie 16 bytes off a 64-byte line (as large heap blocks do) then
// takes half as long again. Runs shorter than aligned_walk_pixels keep
// each_vector's walk: they mostly sit in the caches, where a straddling
// access costs little, while the masked first and last vectors of each row
// cost more (rows of 256 pixels, one after another, took half as long
// again). The narrower builds take each_vector's walk as it is.
// (aligned_walk_pixels is in tuning.h, for the tests.)
template <class V, class Step>
size_t each_aligned_vector(const void* anchor, size_t count, Step&& step) {
#if defined(KVRN_SIMD_512)
  if (count < aligned_walk_pixels) return each_vector<V>(count, step);
  constexpr size_t n = lanes<V>;
  static_assert(aligned_walk_pixels >= n, "the first vector must end inside the run");
  const size_t offset = reinterpret_cast<uintptr_t>(anchor) % sizeof(V) / sizeof(uint32_t);
  const size_t head = offset == 0 ? 0 : n - offset;
  if (head != 0) step(size_t{0}, first_lanes<V>(head));
  return head + each_vector<V>(count - head, [&](size_t i, auto lanes) { step(head + i, lanes); });
#else
  static_cast<void>(anchor);
  return each_vector<V>(count, step);
#endif
}

// Walks the whole vectors of V in `count` words for a fill of the marked
// pixels alone: a pixel is marked when its mask word has a bit of
// `mark_bits` (a splat), and blend(i, lanes) gives the blended pixels of the
// vector at word i, loaded through `lanes` (marks, or all). Only the marked
// pixels of row are written, with no branch per pixel. Returns the words
// covered, as each_vector does.
//
// With masked loads and stores, each vector goes through its marks, and one
// without a mark is skipped. Without them (128 bits, SSE2 or NEON), a store
// through marks is four stores of single words, so two vectors per turn are
// decided together: marked throughout, two whole stores; no mark at all,
// skipped; otherwise each blended whole and stored through its marks. Marks
// that change every pixel or two then almost never leave the last way (one
// turn in 128 at half marked), and turns inside longer runs of marked or
// unmarked pixels take the first two. Each way is the faster one where it is
// taken: the pairs with AVX2 take half as long again on a random mask, the
// single vectors at 128 bits a tenth longer on 16-pixel squares.
template <class V, class Blend>
size_t each_marked_vector(void* row, const void* mask, V mark_bits, size_t count, Blend&& blend) {
  auto* row_words = static_cast<uint32_t*>(row);
  const auto* mask_words = static_cast<const uint32_t*>(mask);
  if constexpr (has_masked_memory<V>) {
    return each_vector<V>(count, [&](size_t i, auto lanes) {
      const Marks<V> marks = both(test32(load<V>(mask_words + i, lanes), mark_bits), lanes);
      if (!none(marks)) store(row_words + i, blend(i, marks), marks);
    });
  } else {
    constexpr size_t n = lanes<V>;
    constexpr unsigned one_vector = (1u << n) - 1, two_vectors = (1u << 2 * n) - 1;
    size_t i = 0;
    for (; i + 2 * n <= count; i += 2 * n) {
      const unsigned bits =
          marked_lanes(load<V>(mask_words + i), load<V>(mask_words + i + n), mark_bits);
      if (bits == two_vectors) {
        store(row_words + i, blend(i, all));
        store(row_words + i + n, blend(i + n, all));
      } else if (bits != 0) {
        store_marked(row_words + i, blend(i, all), bits & one_vector);
        store_marked(row_words + i + n, blend(i + n, all), bits >> n);
      }
    }
    if (i + n > count) return i;
    // A last single vector, as the first of a turn whose second has no mark.
    const unsigned bits = marked_lanes(load<V>(mask_words + i), zero<V>(), mark_bits);
    if (bits == one_vector) store(row_words + i, blend(i, all));
    else if (bits != 0) store_marked(row_words + i, blend(i, all), bits);
    return i + n;
  }
}

// Lets `vectors`, a generic lambda taking (first word, word count) and
// returning how many words it did, work at the widest width first and then
// at the narrower ones; returns the words done. With AVX-512 the widest
// walk ends in a masked vector and leaves no word over, so the narrower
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

}  // namespace kvrn::simd::KVRN_TARGET_NS
