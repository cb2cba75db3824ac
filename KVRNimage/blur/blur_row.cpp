// SPDX-License-Identifier: MIT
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
//   multiplier of 1, so it comes out as it went in (for centre weights that
//   do not fit 16 bits, see PixelLanes).
#include "KVRNimage/blur/blur_row.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include "KVRNimage/simd/vectors.h"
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
using namespace simd;

// The multiply-add weights and the float multipliers for the four channel
// lanes of one pixel. A centre - neighbour above 32767 does not fit a 16-bit
// lane (high_centre). The pairs are then laid out (Box, P), so that a pair
// read as one 32-bit lane is Box + 65536 * P; adding it to the multiply-add
// with weights (neighbour - 1, centre - neighbour - 65536) gives the same
// numerator at the cost of one addition. The reserved lane then takes
// weights (-1, 0), which leave 65536 * P, and the multiplier 1 / 65536 (both
// exact in float), so that it still comes out unchanged.
struct PixelLanes {
  __m128i pair_weights;
  __m128 multipliers;
  bool high_centre;
};

PixelLanes pixel_lanes(Weights weights) {
  const int32_t own = weights.centre - weights.neighbour;
  if (own > 32767) {
    const int16_t own16 = static_cast<int16_t>(own - 65536);
    const int16_t box16 = static_cast<int16_t>(weights.neighbour - 1);
    return {_mm_setr_epi16(box16, own16, box16, own16, box16, own16, -1, 0),
            _mm_setr_ps(inverse_weight_scale, inverse_weight_scale, inverse_weight_scale,
                        1.0f / 65536.0f),
            true};
  }
  const int16_t own16 = static_cast<int16_t>(own);
  const int16_t box16 = static_cast<int16_t>(weights.neighbour);
  return {_mm_setr_epi16(own16, box16, own16, box16, own16, box16, 1, 0),
          _mm_setr_ps(inverse_weight_scale, inverse_weight_scale, inverse_weight_scale, 1.0f),
          false};
}

// The same in every 128-bit lane of V: each lane holds two pixels' channels.
template <class V>
struct VectorLanes {
  V pair_weights;
  Float<V> multipliers;
};

template <class V>
VectorLanes<V> vector_lanes(const PixelLanes& lanes) {
  return {repeat_lane<V>(lanes.pair_weights), repeat_lanef<Float<V>>(lanes.multipliers)};
}

struct Rows {
  const PXDATA* north;
  const PXDATA* row;
  const PXDATA* south;
};

// A block's own channels and column sums N + X + S as 16-bit lanes. In each
// 128-bit lane q of V (pixels 4q .. 4q + 3 of the block) the low vectors hold
// pixels 4q and 4q + 1, the high ones 4q + 2 and 4q + 3, as unpacking gives.
template <class V>
struct Columns {
  V own_lo, own_hi, sum_lo, sum_hi;
};

template <class V>
inline Columns<V> columns(const Rows& r, int j) {
  const V none = zero<V>();
  const V n = load<V>(r.north + j), x = load<V>(r.row + j), s = load<V>(r.south + j);
  Columns<V> c;
  c.own_lo = unpacklo8(x, none);
  c.own_hi = unpackhi8(x, none);
  c.sum_lo = add16(add16(unpacklo8(n, none), unpacklo8(s, none)), c.own_lo);
  c.sum_hi = add16(add16(unpackhi8(n, none), unpackhi8(s, none)), c.own_hi);
  return c;
}

// The column sum of pixel j alone, in the low 64 bits.
inline __m128i column1(const Rows& r, int j) {
  const __m128i none = zero<__m128i>();
  const __m128i n = unpacklo8(load_one(r.north + j), none);
  const __m128i x = unpacklo8(load_one(r.row + j), none);
  const __m128i s = unpacklo8(load_one(r.south + j), none);
  return add16(add16(n, s), x);
}

// The column sums that stand in for column j - 1 and for column j, in the
// low 64 bits; j - 1 may be the column before the row, j the one after it.
inline __m128i column_before(const Rows& r, int j) {
  if (j > 0) return column1(r, j - 1);
  const __m128i p = unpacklo8(load_one(r.row), zero<__m128i>());
  return add16(add16(p, p), p);
}
inline __m128i column_at_or_after(const Rows& r, int j, int width) {
  if (j < width) return column1(r, j);
  const __m128i none = zero<__m128i>();
  const __m128i w = unpacklo8(load_one(r.row + width - 2), none);
  return add16(add16(w, w), unpacklo8(load_one(r.row + width - 1), none));
}

// Two pixels' results per 128-bit lane as 16-bit lanes, from their own
// channels and Box: the pairs times the pair weights (plus the pairs
// themselves for a high centre weight), divided by 40000.
template <class V, bool high_centre>
inline V two_pixels(V own, V box, const VectorLanes<V>& lanes) {
  const auto result = [&lanes](V pairs) {
    V numerators = madd16(pairs, lanes.pair_weights);
    if constexpr (high_centre) numerators = add32(numerators, pairs);
    return truncate(mulf(to_float(numerators), lanes.multipliers));
  };
  if constexpr (high_centre)
    return packs32(result(unpacklo16(box, own)), result(unpackhi16(box, own)));
  else
    return packs32(result(unpacklo16(own, box)), result(unpackhi16(own, box)));
}

// Writes the block's pixels j .. j + lanes<V> - 1. The last 128-bit lane of
// prev_hi holds column j - 1 as its high pixel; the first lane of next_lo
// holds column j + lanes<V> as its low pixel.
template <class V, bool high_centre>
inline void emit(PXDATA* out, int j, V prev_hi, const Columns<V>& c, V next_lo,
          const VectorLanes<V>& lanes) {
  const V before = lanes_from_previous(prev_hi, c.sum_hi);  // per lane: pixels 4q - 2, 4q - 1
  const V after = lanes_from_next(c.sum_lo, next_lo);       // per lane: pixels 4q + 4, 4q + 5
  const V middle = straddle(c.sum_lo, c.sum_hi);             // per lane: pixels 4q + 1, 4q + 2
  const V box_lo = add16(add16(straddle(before, c.sum_lo), middle), c.sum_lo);
  const V box_hi = add16(add16(middle, straddle(c.sum_hi, after)), c.sum_hi);
  store(out + j, packus16(two_pixels<V, high_centre>(c.own_lo, box_lo, lanes),
                          two_pixels<V, high_centre>(c.own_hi, box_hi, lanes)));
}

// Blocks of lanes<V> pixels from column j while they end before the last
// column; returns the first column left to do. The column sums are carried
// from one block to the next.
template <class V, bool high_centre>
int row_blocks(PXDATA* out, const Rows& r, int width, int j, const PixelLanes& pixel) {
  constexpr int n = static_cast<int>(lanes<V>);
  if (j + n > width - 1) return j;
  const VectorLanes<V> lanes = vector_lanes<V>(pixel);
  V prev_hi = in_last_lane<V>(unpacklo64(zero<__m128i>(), column_before(r, j)));
  Columns<V> c = columns<V>(r, j);
  for (; j + 2 * n <= width - 1; j += n) {
    const Columns<V> next = columns<V>(r, j + n);
    emit<V, high_centre>(out, j, prev_hi, c, next.sum_lo, lanes);
    prev_hi = c.sum_hi;
    c = next;
  }
  emit<V, high_centre>(out, j, prev_hi, c, in_first_lane<V>(column1(r, j + n)), lanes);
  return j + n;
}

// A row that is not the last; width >= 4. Blocks of the widest vectors first,
// then narrower ones; the last four columns, which hold the last column's
// substitutes, are one block of four moved back to end at the row's end.
// Pixels written twice get the same value both times, since the inputs are
// never the output.
template <bool high_centre>
void row_vector(PXDATA* out, const Rows& r, int width, const PixelLanes& lanes) {
  int j = 0;
  widest_to_narrowest([&]<class V>() { j = row_blocks<V, high_centre>(out, r, width, j, lanes); });
  const int tail = width - 4;
  emit<__m128i, high_centre>(out, tail, unpacklo64(zero<__m128i>(), column_before(r, tail)),
                             columns<__m128i>(r, tail), column_at_or_after(r, width, width),
                             vector_lanes<__m128i>(lanes));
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

constexpr simd::Path blur_path = path_of<Widest>();

#else

bool blur_row_fast(PXDATA*, const RowInputs&, int, Weights) { return false; }

constexpr simd::Path blur_path = simd::Path::scalar;

#endif

}  // namespace

simd::Path blur_row_path() { return blur_path; }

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
    const __m128 n = to_float(splat32<__m128i>(static_cast<uint32_t>(numerators[i])));
    quotients[i] = static_cast<int32_t>(
        first_word(truncate(mulf(n, splatf<__m128>(inverse_weight_scale)))));
#else
    quotients[i] = numerators[i] / weight_scale;
#endif
  }
}

}  // namespace kvrn::blur
