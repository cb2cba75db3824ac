// The blur of one row. The last row and rows too narrow for a vector take
// the rule pixel by pixel; the other rows take a vector path that computes
// the same integers:
//
// - With Box the nine-pixel sum that includes P, the numerator
//   centre * P + neighbour * (Box - P) is (centre - neighbour) * P +
//   neighbour * Box, one multiply-add of 16-bit pairs (P, Box) per channel.
//   On the first row the north row is the row itself, which gives exactly
//   the table's substitutes (N = P, NW = W, NE = E).
// - Box comes from column sums N + X + S of 16-bit channels, each used by
//   three neighbouring outputs. The first and last columns' substitutes
//   amount to one more column on either side: before column 0, three times
//   P (W, NW and SW take P); after the last, 2 W + P (NE and SE take W, E
//   takes P).
// - The division by 40000 is a float multiply: every numerator the rule can
//   make (at most 10200000 < 2^24) converts to float exactly, and truncating
//   n * (1 / 40000.0f) gives n / 40000 over that whole range (a test checks
//   every value).
// - The reserved byte goes through the same lanes with weights (1, 0) and a
//   multiplier of 1, so it comes out as it went in.
#include "KVRNimage/blur/blur_row.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace kvrn::blur {
namespace {

// The row one pixel at a time by the rule alone.
void blur_row_plain(PXDATA* out, const RowInputs& in, int width, Weights weights) {
  for (int j = 0; j < width; ++j)
    out[j].value = blurred_pixel(in.row[j].value, gather_neighbours(in, j, width), weights);
}

constexpr float inverse_weight_scale = 1.0f / static_cast<float>(weight_scale);

#if defined(__SSE2__)

// The multiply-add weights and the float multipliers for the four channel
// lanes of one pixel. A centre - neighbour above 32767 does not fit a 16-bit
// lane; it is then given as centre - neighbour - 65536 and 65536 * P is
// added back (high_centre), and the reserved lane takes weights (0, 0) and
// the multiplier 1 / 65536 so that it still comes out unchanged.
struct PixelLanes {
  __m128i pair_weights;
  __m128 multipliers;
  bool high_centre;
};

PixelLanes pixel_lanes(Weights weights) {
  const int32_t own = weights.centre - weights.neighbour;
  const bool high = own > 32767;
  const int16_t own16 = static_cast<int16_t>(high ? own - 65536 : own);
  const int16_t box16 = static_cast<int16_t>(weights.neighbour);
  const int16_t reserved_own = high ? 0 : 1;
  const float reserved_multiplier = high ? 1.0f / 65536.0f : 1.0f;
  return {_mm_setr_epi16(own16, box16, own16, box16, own16, box16, reserved_own, 0),
          _mm_setr_ps(inverse_weight_scale, inverse_weight_scale, inverse_weight_scale,
                      reserved_multiplier),
          high};
}

inline __m128i load4(const PXDATA* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load1(const PXDATA* p) { return _mm_cvtsi32_si128(static_cast<int>(p->value)); }
inline void store4(PXDATA* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four pixels' own channels and column sums as 16-bit lanes: pixels j and
// j + 1 in the low vector, j + 2 and j + 3 in the high one.
struct Columns {
  __m128i own_lo, own_hi, sum_lo, sum_hi;
};

struct Rows {
  const PXDATA* north;
  const PXDATA* row;
  const PXDATA* south;
};

inline Columns columns4(const Rows& r, int j) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i n = load4(r.north + j), x = load4(r.row + j), s = load4(r.south + j);
  Columns c;
  c.own_lo = _mm_unpacklo_epi8(x, zero);
  c.own_hi = _mm_unpackhi_epi8(x, zero);
  c.sum_lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(n, zero), _mm_unpacklo_epi8(s, zero)),
                           c.own_lo);
  c.sum_hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(n, zero), _mm_unpackhi_epi8(s, zero)),
                           c.own_hi);
  return c;
}

// The column sum of pixel j alone, in the low half.
inline __m128i column1(const Rows& r, int j) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i n = _mm_unpacklo_epi8(load1(r.north + j), zero);
  const __m128i x = _mm_unpacklo_epi8(load1(r.row + j), zero);
  const __m128i s = _mm_unpacklo_epi8(load1(r.south + j), zero);
  return _mm_add_epi16(_mm_add_epi16(n, s), x);
}

// The column sums that stand in for column j - 1 and for column j, in the
// low half; j - 1 may be the column before the row, j the one after it.
inline __m128i column_before(const Rows& r, int j) {
  if (j > 0) return column1(r, j - 1);
  const __m128i p = _mm_unpacklo_epi8(load1(r.row), _mm_setzero_si128());
  return _mm_add_epi16(_mm_add_epi16(p, p), p);
}
inline __m128i column_at_or_after(const Rows& r, int j, int width) {
  if (j < width) return column1(r, j);
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_unpacklo_epi8(load1(r.row + width - 2), zero);
  return _mm_add_epi16(_mm_add_epi16(w, w), _mm_unpacklo_epi8(load1(r.row + width - 1), zero));
}

// (a's high pixel, b's low pixel).
inline __m128i straddle(__m128i a, __m128i b) {
  return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
}

// The four results of one pixel: (own, box) pairs times the pair weights,
// divided by 40000.
template <bool high_centre>
inline __m128i pixel_result(__m128i pairs, __m128i own_high, const PixelLanes& lanes) {
  __m128i numerators = _mm_madd_epi16(pairs, lanes.pair_weights);
  if constexpr (high_centre) numerators = _mm_add_epi32(numerators, own_high);
  return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(numerators), lanes.multipliers));
}

// Two pixels' results as 16-bit lanes, from their own channels and Box.
template <bool high_centre>
inline __m128i two_pixels(__m128i own, __m128i box, const PixelLanes& lanes) {
  const __m128i zero = _mm_setzero_si128();
  // 65536 * P, used only when the centre weight was given less 65536.
  const __m128i own_high_lo = high_centre ? _mm_unpacklo_epi16(zero, own) : zero;
  const __m128i own_high_hi = high_centre ? _mm_unpackhi_epi16(zero, own) : zero;
  const __m128i first =
      pixel_result<high_centre>(_mm_unpacklo_epi16(own, box), own_high_lo, lanes);
  const __m128i second =
      pixel_result<high_centre>(_mm_unpackhi_epi16(own, box), own_high_hi, lanes);
  return _mm_packs_epi32(first, second);
}

// Writes pixels j .. j + 3, given the column sums whose high pixel is j - 1
// (left), those of j .. j + 3 (c) and those whose low pixel is j + 4 (right).
template <bool high_centre>
inline void emit4(PXDATA* out, int j, __m128i left, const Columns& c, __m128i right,
                  const PixelLanes& lanes) {
  const __m128i middle = straddle(c.sum_lo, c.sum_hi);  // pixels j + 1, j + 2
  const __m128i box_lo = _mm_add_epi16(_mm_add_epi16(straddle(left, c.sum_lo), middle), c.sum_lo);
  const __m128i box_hi =
      _mm_add_epi16(_mm_add_epi16(middle, straddle(c.sum_hi, right)), c.sum_hi);
  store4(out + j, _mm_packus_epi16(two_pixels<high_centre>(c.own_lo, box_lo, lanes),
                                   two_pixels<high_centre>(c.own_hi, box_hi, lanes)));
}

// Blocks of four from column j to the end of the row; width >= 4. The
// column sums are carried from one block to the next; a last block that
// would pass the end is moved back to end there. Pixels written twice get
// the same value both times, since the inputs are never the output.
template <bool high_centre>
void row_blocks4(PXDATA* out, const Rows& r, int width, int j, const PixelLanes& lanes) {
  const __m128i zero = _mm_setzero_si128();
  if (j + 3 <= width - 1) {
    __m128i left = _mm_unpacklo_epi64(zero, column_before(r, j));
    Columns c = columns4(r, j);
    for (; j + 7 <= width - 1; j += 4) {
      const Columns next = columns4(r, j + 4);
      emit4<high_centre>(out, j, left, c, next.sum_lo, lanes);
      left = c.sum_hi;
      c = next;
    }
    emit4<high_centre>(out, j, left, c, column_at_or_after(r, j + 4, width), lanes);
    j += 4;
  }
  if (j <= width - 1) {
    const int tail = width - 4;
    emit4<high_centre>(out, tail, _mm_unpacklo_epi64(zero, column_before(r, tail)),
                       columns4(r, tail), column_at_or_after(r, width, width), lanes);
  }
}

#if defined(__AVX2__)

// The same in blocks of eight. A 256-bit vector of 16-bit channels holds two
// pixels in each 128-bit half, in the order unpacking gives: the low vector
// pixels j, j + 1 | j + 4, j + 5, the high one j + 2, j + 3 | j + 6, j + 7.
struct Columns8 {
  __m256i own_lo, own_hi, sum_lo, sum_hi;
};

inline Columns8 columns8(const Rows& r, int j) {
  auto load = [j](const PXDATA* row) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + j));
  };
  const __m256i zero = _mm256_setzero_si256();
  const __m256i n = load(r.north), x = load(r.row), s = load(r.south);
  Columns8 c;
  c.own_lo = _mm256_unpacklo_epi8(x, zero);
  c.own_hi = _mm256_unpackhi_epi8(x, zero);
  c.sum_lo = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_unpacklo_epi8(n, zero), _mm256_unpacklo_epi8(s, zero)), c.own_lo);
  c.sum_hi = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_unpackhi_epi8(n, zero), _mm256_unpackhi_epi8(s, zero)), c.own_hi);
  return c;
}

// In each half: (a's high pixel, b's low pixel).
inline __m256i straddle8(__m256i a, __m256i b) {
  return _mm256_castpd_si256(_mm256_shuffle_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), 5));
}

struct PixelLanes8 {
  __m256i pair_weights;
  __m256 multipliers;
};

template <bool high_centre>
inline __m256i two_pixels8(__m256i own, __m256i box, const PixelLanes8& lanes) {
  auto result = [&lanes](__m256i pairs, __m256i own_high) {
    __m256i numerators = _mm256_madd_epi16(pairs, lanes.pair_weights);
    if constexpr (high_centre) numerators = _mm256_add_epi32(numerators, own_high);
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(numerators), lanes.multipliers));
  };
  const __m256i zero = _mm256_setzero_si256();
  const __m256i own_high_lo = high_centre ? _mm256_unpacklo_epi16(zero, own) : zero;
  const __m256i own_high_hi = high_centre ? _mm256_unpackhi_epi16(zero, own) : zero;
  return _mm256_packs_epi32(result(_mm256_unpacklo_epi16(own, box), own_high_lo),
                            result(_mm256_unpackhi_epi16(own, box), own_high_hi));
}

// Writes pixels j .. j + 7. prev_hi's upper half holds column j - 1 as its
// high pixel; next_lo's lower half holds column j + 8 as its low pixel.
template <bool high_centre>
inline void emit8(PXDATA* out, int j, __m256i prev_hi, const Columns8& c, __m256i next_lo,
                  const PixelLanes8& lanes) {
  const __m256i before = _mm256_permute2x128_si256(prev_hi, c.sum_hi, 0x21);  // j-2, j-1 | j+2, j+3
  const __m256i after = _mm256_permute2x128_si256(c.sum_lo, next_lo, 0x21);   // j+4, j+5 | j+8, j+9
  const __m256i middle = straddle8(c.sum_lo, c.sum_hi);  // j+1, j+2 | j+5, j+6
  const __m256i box_lo =
      _mm256_add_epi16(_mm256_add_epi16(straddle8(before, c.sum_lo), middle), c.sum_lo);
  const __m256i box_hi =
      _mm256_add_epi16(_mm256_add_epi16(middle, straddle8(c.sum_hi, after)), c.sum_hi);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                      _mm256_packus_epi16(two_pixels8<high_centre>(c.own_lo, box_lo, lanes),
                                          two_pixels8<high_centre>(c.own_hi, box_hi, lanes)));
}

// Blocks of eight from column 0 while they end before the last column;
// returns the first column left to do.
template <bool high_centre>
int row_blocks8(PXDATA* out, const Rows& r, int width, const PixelLanes& lanes4) {
  const int last = width - 2;
  int j = 0;
  if (j + 7 > last) return j;
  const PixelLanes8 lanes{_mm256_broadcastsi128_si256(lanes4.pair_weights),
                          _mm256_set_m128(lanes4.multipliers, lanes4.multipliers)};
  __m256i prev_hi = _mm256_inserti128_si256(
      _mm256_setzero_si256(), _mm_unpacklo_epi64(_mm_setzero_si128(), column_before(r, j)), 1);
  Columns8 c = columns8(r, j);
  for (; j + 15 <= width - 1; j += 8) {
    const Columns8 next = columns8(r, j + 8);
    emit8<high_centre>(out, j, prev_hi, c, next.sum_lo, lanes);
    prev_hi = c.sum_hi;
    c = next;
  }
  if (j + 7 <= last) {
    emit8<high_centre>(out, j, prev_hi, c, _mm256_castsi128_si256(column1(r, j + 8)), lanes);
    j += 8;
  }
  return j;
}

#endif

// A row that is not the last; width >= 4.
template <bool high_centre>
void row_vector(PXDATA* out, const Rows& r, int width, const PixelLanes& lanes) {
  int j = 0;
#if defined(__AVX2__)
  j = row_blocks8<high_centre>(out, r, width, lanes);
#endif
  row_blocks4<high_centre>(out, r, width, j, lanes);
}

// Rows at least this wide, other than the last, take the vector path.
constexpr int vector_min_width = 4;

bool blur_row_fast(PXDATA* out, const RowInputs& in, int width, Weights weights) {
  if (in.last_row || width < vector_min_width) return false;
  const Rows rows{in.first_row ? in.row : in.north, in.row, in.south};
  const PixelLanes lanes = pixel_lanes(weights);
  if (lanes.high_centre)
    row_vector<true>(out, rows, width, lanes);
  else
    row_vector<false>(out, rows, width, lanes);
  return true;
}

#else

bool blur_row_fast(PXDATA*, const RowInputs&, int, Weights) { return false; }

#endif

}  // namespace

void blur_row(PXDATA* out, const RowInputs& in, int width, Weights weights) {
  if (!blur_row_fast(out, in, width, weights)) blur_row_plain(out, in, width, weights);
}

void RowSequence::blur(int i, PXDATA* line, const PXDATA* next) {
  std::memcpy(copy_, line, static_cast<size_t>(width_) * sizeof(PXDATA));
  const bool last = i == height_ - 1;
  blur_row(line, RowInputs{north_, copy_, last ? nullptr : next, i == 0, last}, width_, weights_);
  // The copy of this row is the next row's north copy; the old north copy
  // takes the next row's copy.
  std::swap(north_, copy_);
}

void divide_by_weight_scale(const int32_t* numerators, int32_t* quotients, size_t count) {
  for (size_t i = 0; i < count; ++i) {
#if defined(__SSE2__)
    const __m128 n = _mm_cvtepi32_ps(_mm_cvtsi32_si128(numerators[i]));
    quotients[i] = _mm_cvtsi128_si32(_mm_cvttps_epi32(_mm_mul_ps(n, _mm_set1_ps(inverse_weight_scale))));
#else
    quotients[i] = numerators[i] / weight_scale;
#endif
  }
}

}  // namespace kvrn::blur
